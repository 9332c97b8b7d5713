#pragma once

#include "audio/AudioTypes.h"
#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/engine/Application.h"
#include "core/engine/SceneObjectTemplates.h"
#include "core/reflection/CoreTypes.h"
#include "core/utility/ThreadUtility.h"
#include "data/DataTypes.h"
#include "game/GameComponentTypes.h"
#include "game/GameController.h"
#include "game/GameEventLog.h"
#include "game/GameScenes.h"
#include "game/TimeScaleArbiter.h"
#include "game/GameTypes.h"
#include "game/Notifications.h"
#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/templates/TemplateLoader.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "plugins/notifications/LocalNotificationsBridge.h"
#include "runtime/audio/AudioOutput.h"
#include "runtime/audio/AudioSink.h"
#include "runtime/audio/WavFormat.h"
#include "runtime/platform/Device.h"
#include "runtime/platform/Folders.h"
#include "runtime/platform/Resources.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/TweenRunner.h"
#include "tests/support/LogCapture.h"
#include "tests/game/support/WindowTemplates.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace GameTesting {

// The framework's data and audio services over a "Local" and a "Cloud" container stored as rovanto
// stores them, the music the menu fades in, and two worlds of three levels.
inline constexpr const char* kDocument = R"({"servicesFacade": {"initializeCoreAutomatically": false},
  "diagnostics": {"throwExceptions": false},
  "Velmora.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode, Core":
    {"releaseBuildFilterSettings": {"typeFilter": 2147483647}},
  "data": {"defaultDataContainerKey": "Local", "defaultLocalDataContainerKey": "Local",
    "defaultCloudDataContainerKey": "Cloud", "saveAllDataOnDeinitialization": false,
    "dataContainers": [
      {"key": "Local", "uniqueDataIdentifier": "0", "savingMode": "Minimal", "serializeOnThread": false,
       "dataContainerDefinitionHistory": [{"providerTypeName": "Velmora.Data.PreferencesDataProvider",
         "formatterTypeName": "Velmora.Data.StringContainerToDictionaryProviderFormatter",
         "serializationFormat": "Binary", "enableProfileSupport": true}]},
      {"key": "Cloud", "uniqueDataIdentifier": "1", "savingMode": "Minimal", "serializeOnThread": false,
       "dataContainerDefinitionHistory": [{"providerTypeName": "Velmora.Data.PreferencesDataProvider",
         "formatterTypeName": "Velmora.Data.StringContainerToDictionaryProviderFormatter",
         "serializationFormat": "Binary", "enableProfileSupport": true}]}]},
  "audio": {"soundsData": [{"key": "gameplay_loop2", "pathToAudioFile": "Sounds/loop", "type": 1,
    "soundPlaybackData": {"loop": true}}]}})";

inline constexpr const char* kCar = R"({"root": {"name": "Car",
  "components": [{"type": "Game.PlayerController", "fields": {"targetVelocity": 50}}],
  "children": [{"name": "Vehicle", "components": [{"type": "Game.VehicleController"}],
    "children": [{"name": "Body", "primitive": "Cube", "material": "Glass"}]}]}})";
inline constexpr const char* kChunk = R"({"materials": {"Glass": {"color": [0.5, 0.8, 1, 0.5], "transparent": true}},
  "root": {"name": "Chunk", "children": [{"name": "Road", "primitive": "Plane"}]}})";

inline void RegisterTypesOnce() {
    static const bool registered = [] {
        auto& types = Velmora::TypeRegistry::Global();
        Velmora::RegisterCoreTypes(types);
        Velmora::Data::RegisterDataTypes(types);
        Velmora::Audio::RegisterAudioTypes(types);
        Game::RegisterGameTypes(types);
        Game::RegisterGameComponentTypes(types);
        return true;
    }();
    (void)registered;
}

inline Game::Upgrade Row(std::int64_t cost, float parameter, float additional = 0.0f) {
    return Game::Upgrade{cost, parameter, additional};
}

// Three vehicles (the first owned at start, the second on the timed track, the third for rent),
// upgrade tables of three rows and two worlds.
inline Game::GameContent SmallContent() {
    auto player = std::make_shared<Game::PlayerConfig>();
    for (const char* id : {"car1", "car2", "car3"}) {
        Game::PlayerVehicleData vehicle;
        vehicle.vehicleId = id;
        vehicle.vehicleName = std::string("name_") + id;
        vehicle.templatePath = "Prefabs/Test/Car";
        vehicle.rentDelay = 2.0f;
        player->playerVehicles.push_back(vehicle);
    }
    player->timeUnlockableVehicles = {"car2"};
    player->levelUnlockableVehicles = {"car2", "car3"};
    player->rentVehicles = {"car3"};
    player->unlockingNewCarTime = 6.0f;
    player->armorUpgrades = {Row(0, 150), Row(100, 200), Row(300, 260)};
    player->dmgUpgrades = {Row(0, 1.0f, 0.8f), Row(200, 1.2f, 0.8f), Row(500, 1.5f, 0.9f)};
    player->earningsUpgrades = {Row(0, 1.0f), Row(150, 1.25f), Row(400, 1.5f)};
    player->playerDefaultWeapon = "gun";
    auto levels = std::make_shared<Game::LevelsConfig>();
    for (int world = 0; world < 2; ++world) {
        Game::WorldData data;
        data.worldChunkTemplate = "Prefabs/Test/Chunk";
        data.levels.resize(3);
        levels->worlds.push_back(data);
    }
    return {player, levels, nullptr};
}

// Every shipped template (resources/Prefabs) by its resource path, for a fixture on the shipped game.
inline std::vector<std::pair<std::string, std::string>> ShippedTemplates() {
    const std::filesystem::path root(ROVANTO_RESOURCES_DIR);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "Prefabs"))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, std::string>> templates;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        templates.emplace_back(std::filesystem::relative(file, root).replace_extension().generic_string(), text.str());
    }
    return templates;
}

// The shipped templates of the result window and the parts it shares with other windows (its
// mini-games and the vehicle-unlock bar), for a fixture whose result window is the real one.
inline std::vector<std::pair<std::string, std::string>> ResultWindowTemplates() {
    std::vector<std::pair<std::string, std::string>> templates;
    for (auto& entry : ShippedTemplates())
        for (const char* name : {"Prefabs/UI/ResultWindow", "Prefabs/UI/RevolverMiniGame", "Prefabs/UI/PointerMiniGame",
                                 "Prefabs/UI/UnlockCarPanel", "Prefabs/UI/VehicleStats"})
            if (entry.first == name)
                templates.push_back(entry);
    return templates;
}

// A headless game of its own: framework, stored data in a temporary folder, the game scenes and
// the simulated notifications over that folder. `Start` runs the framework and loads the game
// scene; `Restart` is a new process on the same stored data.
class GameFixture {
public:
    // `dataFolder`: stored data in a folder another process shares (the fixture's own otherwise).
    // `seed`: the seed of every process's random generator.
    explicit GameFixture(Game::GameContent gameContent = SmallContent(),
                         std::vector<std::pair<std::string, std::string>> extraTemplates = {},
                         std::optional<std::filesystem::path> dataFolder = std::nullopt,
                         std::uint64_t seed = Runtime::Random::kDefaultSeed)
        : content(std::move(gameContent)), previous_(Runtime::CurrentResources()),
          dataRoot_(dataFolder.value_or(data_.Path())), seed_(seed) {
        RegisterTypesOnce();
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        std::filesystem::create_directories(resources_ / "Core");
        std::filesystem::create_directories(resources_ / "Sounds");
        std::ofstream(resources_ / "Core" / "config.json", std::ios::binary) << kDocument;
        WriteSilence(resources_ / "Sounds" / "loop.wav");
        Runtime::SetCurrentResources(Runtime::Resources(resources_.Path()));
        Runtime::Folders folders;
        folders.data = dataRoot_ / "data";
        folders.persistent = folders.data;
        folders.cache = dataRoot_ / "cache";
        std::filesystem::create_directories(folders.data);
        Runtime::SetCurrentFolders(folders);
        Velmora::Engine::Application::CacheRuntimeValues();
        Game::TemplateLoader loader;
        Game::RegisterTemplateComponents(loader);
        loader.RegisterText("Prefabs/Test/Car", kCar);
        loader.RegisterText("Prefabs/Test/Chunk", kChunk);
        RegisterWindowTemplates(loader);
        for (const auto& [path, text] : extraTemplates)
            loader.RegisterText(path, text);
        Game::GameEventLog::Clear();
        Game::Wrappers::QvSdkWrapper::SetReadinessHook({});
        Game::Wrappers::QvSdkWrapper::SetRemoteValues({});
        Game::Wrappers::QvSdkWrapper::SetScript(std::nullopt);
        NewProcess();
    }
    ~GameFixture() {
        if (Velmora::Core::IsInitialized())
            Velmora::Core::Deinitialize();
        output_.reset();
        host.reset();
        Velmora::Core::Reset();
        Game::Notifications::SetBridge(nullptr);
        Game::Wrappers::QvSdkWrapper::SetReadinessHook({});
        Runtime::PreferencesStore::ResetInstance();
        Velmora::Config::ConfigTools::ResetConfigCache();
        Velmora::Engine::SceneObjectTemplates::Clear();
        Game::TemplateLoader::ClearSharedMaterials();
        Runtime::SetCurrentResources(previous_);
        Runtime::SetCurrentDevice(Runtime::Device{});
    }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    // The framework, then the game scene, then frames until the menu shows (or `maxFrames`).
    bool Start(int maxFrames = 200) {
        std::optional<bool> started;
        Velmora::Core::Initialize([&started](bool ok) { started = ok; });
        if (started != true)
            return false;
        LoadGameScene();
        return host->RunUntil([this] { return Controller() != nullptr && Controller()->IsStarted(); }, maxFrames);
    }
    void LoadGameScene() {
        host->scenes().LoadScene(1);
        host->scenes().ApplyPendingLoad();
    }
    // Quits (the pause and quit handlers run, the framework stops and writes what is pending) and
    // starts a new process on the same data, with its clock `hoursLater`.
    void Restart(double hoursLater = 0.0) {
        const auto now = host->clock().UtcNow();
        host->app().Shutdown();
        if (Velmora::Core::IsInitialized())
            Velmora::Core::Deinitialize();
        output_.reset();
        host.reset();
        NewProcess();
        host->clock().Set(now + static_cast<Runtime::Ticks>(hoursLater * 3600.0 * Runtime::kTicksPerSecond));
    }

    [[nodiscard]] Game::GameController* Controller() const {
        return host->world().FindObjectOfType<Game::GameController>(true);
    }
    [[nodiscard]] Game::SaveData& Save() const { return *Controller()->saveData; }
    // The record as the data service holds it under its key now.
    [[nodiscard]] std::shared_ptr<Game::SaveData> Stored() const {
        auto property = Velmora::Core::Data()->GetProperty<std::shared_ptr<Game::SaveData>>(
            "Game-SaveData4", nullptr, "Cloud");
        return property ? property->Value() : nullptr;
    }

    Game::GameContent content;
    std::unique_ptr<Runtime::TestHost> host;
    std::shared_ptr<Velmora::Plugins::Notifications::SimulatedLocalNotifications> notifications;
    Testing::LogCapture log;

private:
    void NewProcess() {
        Velmora::Core::Reset();
        Runtime::PreferencesStore::ResetInstance();
        (void)Runtime::PreferencesStore::Instance().Open(dataRoot_ / "data");
        host = std::make_unique<Runtime::TestHost>(seed_);
        // A new process has a fresh arbiter: no slow motion or freeze left over from the last one.
        Game::TimeScaleArbiter::ResetGlobal();
        output_ = std::make_unique<Runtime::AudioOutput>(std::make_unique<Runtime::NullAudioSink>());
        output_->Attach(host->app());
        // As the game's engine systems do: tweens run from the frame clock.
        (void)Runtime::CreateTweenRunner(host->world());
        Game::AddGameScenes(host->scenes(), [this] { return content; });
        notifications = std::make_shared<Velmora::Plugins::Notifications::SimulatedLocalNotifications>(
            dataRoot_ / "data" / "notifications.json");
        Game::Notifications::SetBridge(notifications);
    }
    static void WriteSilence(const std::filesystem::path& path) {
        Runtime::WavFileWriter writer;
        if (!writer.Open(path, 1, 48000, nullptr))
            return;
        std::vector<float> samples(4800, 0.0f);
        writer.Write(samples);
        (void)writer.Close(nullptr);
    }

    Testing::TempDir resources_;
    Testing::TempDir data_;
    Runtime::Resources previous_;
    std::filesystem::path dataRoot_;
    std::uint64_t seed_;
    std::unique_ptr<Runtime::AudioOutput> output_;
    Runtime::TweenEngine tweens_;
};

} // namespace GameTesting
