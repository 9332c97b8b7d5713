/*
 * Holds the framework's shared state and drives its start-up and shut-down. One State object keeps
 * the service slots, the waiting callbacks and the initializer, which is made on first use and is
 * given those slots to work with. A start runs through the initializer, then starts the state
 * service, raises the outcome event and answers the callers who waited. A normal stop goes the
 * other way: the state service first, then the framework's scene objects, then the services.
 */
#include "core/Core.h"

#include "core/config/ConfigTools.h"
#include "core/logging/Log.h"
#include "runtime/objects/World.h"

namespace Velmora {
namespace {

using Initialization::CoreProperty;

} // namespace

// A function-local static, so the state is built at the first call, whichever code makes it.
Core::State& Core::state() {
    static State instance;
    return instance;
}

Initialization::CoreInitializer& Core::Initializer() {
    State& s = state();
    if (!s.initializer) {
        const TypeRegistry& types = *s.types;
        s.coreClass = Initialization::CoreClass{
            "Core",
            {
                CoreProperty::Of("Config", types, s.config),
                CoreProperty::Of("Data", types, s.data),
                CoreProperty::Of("BehaviourHost", types, s.behaviourHost),
                CoreProperty::Of("Activity", types, s.activity),
                CoreProperty::Of("States", types, s.states),
                CoreProperty::Of("Input", types, s.input),
                CoreProperty::Of("Assets", types, s.assets),
                CoreProperty::Of("Adverts", types, s.adverts),
                CoreProperty::Of("Audio", types, s.audio),
                CoreProperty::Of("Localization", types, s.localization),
                CoreProperty::Of("Plugins", types, s.plugins),
                CoreProperty::Of("Store", types, s.store),
                CoreProperty::Of("UI", types, s.ui),
                CoreProperty::Of("LoggerConfigurator", types, s.loggerConfigurator),
                CoreProperty::Of("RemoteConfigHandler", types, s.remoteConfigHandler),
            }};
        // The pointer is stored before anything below runs. Initialize calls Initializer again,
        // and finding it set is what ends that recursion. If reading the document throws a
        // CoreException, the initializer stays too, so later calls don't repeat the set-up until
        // Reset.
        s.initializer = std::make_unique<Initialization::CoreInitializer>(&s.coreClass, types);
        // Starts by itself only when the document asks for it.
        try {
            s.initializer->InitializeLocalConfig();
            if (s.initializer->GetServicesFacadeConfigNode()->initializeCoreAutomatically)
                Initialize();
        } catch (const CoreException& error) {
            Log::ErrorFormat("Core could not read its configuration:\n{0}", error.Message());
        }
    }
    return *s.initializer;
}

void Core::Reset(const TypeRegistry& types) {
    State& s = state();
    // Goes first, while the class description and the type registry it was given still exist. The
    // assignment below would replace those before it reached the initializer.
    s.initializer.reset();
    // This also drops waiting callbacks without calling them, and puts the registry back to the
    // global one, so `types` has to be stored afterwards.
    s = State{};
    s.types = &types;
    Config::ConfigTools::UseTypeRegistry(types);
    Config::ConfigTools::ResetConfigCache();
}

void Core::Initialize(std::function<void(bool)> callback) {
    // First use may itself start the framework, when the document asks for it. This call then
    // finds that start finished or running and takes its result instead of beginning another.
    auto& initializer = Initializer();
    State& s = state();
    if (initializer.IsInitialized) {
        if (callback)
            callback(true);
        return;
    }
    if (callback)
        s.pendingCallbacks.push_back(std::move(callback));
    if (initializer.IsInitializing)
        return; // called back with this start's result
    WillInitialize.Raise();
    initializer.Initialize([](bool result) {
        if (result) {
            // The state service is started before the event and the callbacks, so both run after
            // its StartUp has been called.
            if (auto* states = Core::States())
                states->StartUp();
            InitializationSucceeded.Raise();
        } else {
            InitializationFailed.Raise();
        }
        // The list is emptied before the first call, so a callback that calls Initialize again
        // adds to a new list and not to the one being walked.
        for (auto& pending : std::exchange(state().pendingCallbacks, {}))
            pending(result);
    });
}

void Core::Deinitialize(std::function<void()> callback) {
    WillDeinitialize.Raise();
    // Set after the event, so WillDeinitialize handlers still read false here. It stays true until
    // the initializer has finished.
    state().isDeinitializing = true;
    if (auto* states = States())
        states->ShutDown([callback = std::move(callback)]() mutable { OnShutDown(std::move(callback)); });
    else
        OnShutDown(std::move(callback));
}

Runtime::Scene Core::Scene() {
    Runtime::World* world = Runtime::World::TryCurrent();
    if (world == nullptr)
        return {};
    Runtime::Scene& scene = state().scene;
    // Covers both the first use and a scene that has since been unloaded; the stored value is
    // replaced, so later calls get the new one.
    if (!world->IsSceneLoaded(scene.handle))
        scene = world->CreateScene("Core");
    return scene;
}

void Core::OnShutDown(std::function<void()> callback) {
    if (Runtime::World* world = Runtime::World::TryCurrent())
        for (Runtime::GameObject* root : world->GetRootGameObjects(Scene().handle))
            world->Destroy(*root);
    // Passing true asks for the service instances to be cleared too. The flag goes down before the
    // event, so Deinitialized handlers see the stop as complete.
    Initializer().Deinitialize(true, [callback = std::move(callback)] {
        state().isDeinitializing = false;
        Deinitialized.Raise();
        if (callback)
            callback();
    });
}

void Core::ShutDown(bool clearServiceInstances, std::function<void()> callback) {
    State& s = state();
    // Raised before the event, so that its handlers can tell this path from Deinitialize, which
    // leaves the flag alone. This path also skips destroying the scene's root objects.
    s.isShuttingDown = true;
    WillDeinitialize.Raise();
    s.isDeinitializing = true;
    Initializer().Deinitialize(clearServiceInstances, [callback = std::move(callback)] {
        state().isDeinitializing = false;
        state().isShuttingDown = false;
        Deinitialized.Raise();
        if (callback)
            callback();
    });
}

void Core::RequestBack() {
    if (auto* ui = UI()) {
        // The focused window has the first say. The cast gives null both for no window and for one
        // that doesn't handle back requests, and the request then goes to the state service, if
        // there is one.
        if (auto* handler = dynamic_cast<UI::IBackRequestHandler*>(ui->GetCurrentFocusedWindow())) {
            handler->ProcessBackRequest();
            return;
        }
    }
    if (auto* states = States())
        states->ProcessBackRequest();
}

} // namespace Velmora
