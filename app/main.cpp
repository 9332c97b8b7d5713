#include "app/EngineSystems.h"
#include "assets/AssetsTypes.h"
#include "audio/AudioTypes.h"
#include "localization/LocalizationTypes.h"
#include "localization/label/Label.h"
#include "plugins/PluginsSetup.h"
#include "plugins/support/PluginCatalogue.h"
#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/engine/Application.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "core/utility/ThreadUtility.h"
#include "data/DataTypes.h"
#include "game/GameComponentTypes.h"
#include "game/GameEventLog.h"
#include "game/GameScenes.h"
#include "game/GameTypes.h"
#include "purchases/PurchasesTypes.h"
#include "runtime/audio/AudioOutput.h"
#include "runtime/base/Log.h"
#include "runtime/loop/App.h"
#include "runtime/loop/CommandLine.h"
#include "runtime/loop/QuitSignals.h"
#include "runtime/loop/Window.h"
#include "runtime/platform/Device.h"
#include "runtime/platform/Folders.h"
#include "runtime/platform/Resources.h"
#include "runtime/platform/UrlOpener.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/random/Random.h"
#include "runtime/render/NullRenderer.h"
#include "runtime/render/RenderTestScene.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/render/Screenshot.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiDrawList.h"
#include "crosspromo/CrossPromoTypes.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "services/ServicesTypes.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::int64_t kDefaultHeadlessFrames = 600;

int Run(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto parsed = Runtime::ParseCommandLine(args, Runtime::Random::kDefaultSeed);
    if (!parsed.options) {
        std::fprintf(stderr, "rovanto: %s\nTry 'rovanto --help'.\n", parsed.error.c_str());
        return 2;
    }
    const Runtime::AppOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(Runtime::CommandLineHelp().c_str(), stdout);
        return 0;
    }

    Runtime::SetMinimumLogLevel(options.minimumLogLevel);
    Runtime::Random::Global().Seed(options.seed);
    Runtime::Device device = Runtime::CurrentDevice();
    options.ApplyDeviceFlags(device);
    Runtime::SetCurrentDevice(std::move(device));
    if (options.resourcesDir)
        Runtime::SetCurrentResources(Runtime::Resources(*options.resourcesDir));
    const auto folders = Runtime::Folders::Resolve(options.dataDir, Runtime::CurrentResources().Root());
    if (std::string why; !folders.CreateAll(&why)) {
        std::fprintf(stderr, "rovanto: The data folders below '%s' could not be created: %s.\n",
                     folders.data.string().c_str(), why.c_str());
        return 1;
    }
    Runtime::SetCurrentFolders(folders);
    // A data folder has one owner: a second game on it would overwrite the first one's progress.
    auto& preferences = Runtime::PreferencesStore::Instance();
    if (const auto opened = preferences.Open(folders.data); !opened) {
        std::fprintf(stderr, "rovanto: %s\n", opened.message.c_str());
        return 1;
    }

    Velmora::RegisterCoreTypes(Velmora::TypeRegistry::Global());
    Velmora::Data::RegisterDataTypes(Velmora::TypeRegistry::Global());
    Velmora::Assets::RegisterAssetsTypes(Velmora::TypeRegistry::Global());
    Velmora::Audio::RegisterAudioTypes(Velmora::TypeRegistry::Global());
    Velmora::Localization::RegisterLocalizationTypes(Velmora::TypeRegistry::Global());
    Velmora::Services::RegisterServicesTypes(Velmora::TypeRegistry::Global());
    Velmora::InAppPurchases::RegisterPurchasesTypes(Velmora::TypeRegistry::Global());
    Velmora::CrossPromo::RegisterCrossPromoTypes(Velmora::TypeRegistry::Global());
    Game::RegisterGameTypes(Velmora::TypeRegistry::Global());
    Game::RegisterGameComponentTypes(Velmora::TypeRegistry::Global());
    Velmora::Utility::ThreadUtility::SetMainThreadId();
    Velmora::Engine::Application::CacheRuntimeValues();
    Game::Wrappers::QvSdkWrapper::UseGameSdk(true);
    // A configuration that cannot be used stops the game before the player's data is read, so
    // nothing is written over it with defaults.
    if (const std::string problem = Velmora::Config::ConfigTools::LoadConfigForStart(); !problem.empty()) {
        std::fprintf(stderr, "rovanto: %s\n", problem.c_str());
        return 1;
    }

    Runtime::InstallQuitSignalHandlers();
    std::string error;
    auto app = Runtime::App::Create(options.headless, error);
    if (!app) {
        Runtime::WriteLog(Runtime::LogLevel::Error, error);
        return 1;
    }
    // The scene is drawn by OpenGL into the window, every frame. A headless run draws only what is
    // looked at: the last frame, offscreen, for --screenshot; otherwise nothing, and no GL is loaded.
    const glm::ivec2 screen{Runtime::CurrentDevice().screenWidth, Runtime::CurrentDevice().screenHeight};
    std::string renderError;
    std::unique_ptr<Runtime::IRenderer> renderer =
        app->window()        ? Runtime::CreateRendererForCurrentContext(app->window()->drawableSize(), &renderError)
        : options.screenshot ? Runtime::CreateHeadlessRenderer(screen, &renderError)
                             : std::make_unique<Runtime::NullRenderer>(screen);
    if (!renderer) {
        if (options.screenshot) {
            Runtime::WriteLog(Runtime::LogLevel::Error, "No renderer for --screenshot: " + renderError);
            return 1;
        }
        Runtime::WriteLog(Runtime::LogLevel::Warning, "Drawing nothing: " + renderError);
        renderer = std::make_unique<Runtime::NullRenderer>(screen);
    }
    Runtime::SceneRenderer scene(*renderer);
    // Labels draw with the face they chose (a language's own letters), by the renderer's id for it.
    Velmora::Localization::Label::FontIds() = [&renderer](const Velmora::Localization::Font& face) {
        return renderer->AddFont(face);
    };
    const Rovanto::EngineSystems systems(*app);
    if (options.testScene)
        Runtime::BuildRenderTestScene(app->world(), app->world().renderSettings());
    // The interface canvases are drawn over the scene, at the size of the frame; undrawn frames
    // still lay them out.
    Runtime::UI::UiDrawList ui;
    bool lastFrameDrawn = false;
    auto draw = [&] {
        Runtime::UI::Canvas::DrawAll(app->world(), glm::vec2(renderer->Size()), ui);
        scene.Render(app->world(), &ui);
    };
    auto renderConnection = app->render.Add([&] {
        if (auto* window = app->window()) {
            renderer->SetSize(window->drawableSize());
            draw();
            renderer->Present(window->drawableSize());
        } else if (options.screenshot && app->isLastFrame()) {
            draw();
            lastFrameDrawn = true;
        } else {
            (void)Runtime::UI::Canvas::LayoutAll(app->world(), glm::vec2(renderer->Size()));
        }
    });
    // A quit asked for after the last frame's drawing (or a run of no frames) is drawn at quit,
    // before anything is torn down.
    auto lateDrawConnection = app->applicationQuit.Add([&] {
        if (!app->window() && options.screenshot && !lastFrameDrawn)
            draw();
    });

    // Sound goes to the audio device in a window; headless, the frame clock paces the mix.
    std::string audioError;
    auto audio = Runtime::AudioOutput::Create(app->window() != nullptr, options.audioCapture, audioError);
    if (!audio) {
        Runtime::WriteLog(Runtime::LogLevel::Error, "--audio-capture: " + audioError);
        return 1;
    }
    audio->Attach(*app);

    // The framework starts the way the boot scene starts it, and stops at quit, services in
    // reverse order.
    // The mobile plug-ins are simulated; a scenario that names an unknown class or method ends the
    // run before anything starts.
    NativePlugins::RegisterSimulatedPlugins(NativePlugins::PluginCatalogue::Global());
    if (const auto scenarioError = NativePlugins::StartPluginSimulation(options.pluginScenario, !app->headless());
        !scenarioError.empty()) {
        std::fprintf(stderr, "rovanto: %s\n", scenarioError.c_str());
        return 2;
    }
    Velmora::Engine::Application::IsBatchMode = app->headless();
    // A person at the window gets the browser; headless runs only record what would open.
    Runtime::UrlOpener::Current().mode =
        app->window() != nullptr ? Runtime::UrlOpener::Mode::System : Runtime::UrlOpener::Mode::Record;
    auto coreConnection = app->applicationQuit.Add([] { Velmora::Core::Deinitialize(); });
    if (options.wallClock) {
        if (auto* clock = app->virtualClock())
            clock->Set(*options.wallClock);
        else
            Runtime::WriteLog(Runtime::LogLevel::Warning, "--wall-clock sets only a headless run's clock.");
    }
    // The boot scene starts the framework and the game; the still test scene starts only the framework.
    Game::SetDeveloperMode(options.developer);
    if (options.testScene) {
        Velmora::Core::Initialize();
    } else if (const auto gameError = Game::StartGame(*app); !gameError.empty()) {
        Runtime::WriteLog(Runtime::LogLevel::Error, gameError);
        return 1;
    }

    const auto frames = options.frames
                            ? options.frames
                            : (app->headless() ? std::optional(kDefaultHeadlessFrames) : std::nullopt);
    // The log grows in its file while the game runs (a windowed run is watched as it plays); the
    // whole of it is written once more at the end, where a failure to write is reported.
    if (options.eventLog)
        (void)Game::GameEventLog::Follow(*options.eventLog);
    int exitCode = app->Run(frames);
    if (options.screenshot) {
        std::string screenshotError;
        if (!Runtime::WriteScreenshot(*renderer, *options.screenshot, &screenshotError)) {
            Runtime::WriteLog(Runtime::LogLevel::Error, "--screenshot: " + screenshotError);
            exitCode = exitCode == 0 ? 1 : exitCode;
        }
    }
    if (options.eventLog) {
        (void)Game::GameEventLog::Follow({});
        std::string eventLogError;
        if (!Game::GameEventLog::WriteTo(*options.eventLog, &eventLogError)) {
            Runtime::WriteLog(Runtime::LogLevel::Error, "--event-log: " + eventLogError + ".");
            exitCode = exitCode == 0 ? 1 : exitCode;
        }
    }
    if (!audio->StopCapture(audioError)) {
        Runtime::WriteLog(Runtime::LogLevel::Error, "--audio-capture: " + audioError);
        exitCode = exitCode == 0 ? 1 : exitCode;
    }
    if (const auto saved = preferences.Save(); !saved) {
        std::fprintf(stderr, "rovanto: %s\n", saved.message.c_str());
        exitCode = exitCode == 0 ? 1 : exitCode;
    }
    Runtime::WriteLog(Runtime::LogLevel::Info,
                      "Ran " + std::to_string(Runtime::Time::frameCount()) + " frames.");
    Velmora::Localization::Label::FontIds() = nullptr;
    return exitCode;
}

} // namespace

// Whatever escapes the run (a configuration error under the throwing policy, a fault in a frame)
// ends it with a message and exit code 1, never with an abort; nothing is saved after it.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rovanto: stopped by an unexpected error: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "rovanto: stopped by an unexpected error of unknown type\n");
    }
    return 1;
}
