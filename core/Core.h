#pragma once

#include "core/base/Event.h"
#include "core/config/Config.h"
#include "core/facade/IActivityService.h"
#include "core/facade/IAdvertsService.h"
#include "core/facade/IAssetsService.h"
#include "core/facade/IAudioService.h"
#include "core/facade/IBehaviourHostService.h"
#include "core/facade/IDataService.h"
#include "core/facade/IInputService.h"
#include "core/facade/ILocalizationService.h"
#include "core/facade/ILoggerConfiguratorService.h"
#include "core/facade/IPluginsService.h"
#include "core/facade/IStateService.h"
#include "core/facade/IStoreService.h"
#include "core/facade/IUIService.h"
#include "core/initialization/CoreInitializer.h"
#include "core/initialization/IRemoteConfigHandler.h"
#include "runtime/scene/Scene.h"

#include <functional>
#include <memory>

namespace Velmora {

// The framework's single entry point: the registry of the installed services, one property per
// facade service, and the start-up and shut-down of all of them. Services of other kinds are
// found with GetService<T>(). Main thread only.
//
// The set-up runs on first use (Core::Initializer()); it starts the framework by itself only when
// the "servicesFacade" node's `initializeCoreAutomatically` is set. Initialize calls back exactly
// once: at once with true when the framework is up already, with the running start's result when
// one is running.
class Core {
public:
    Core() = delete;

    // The document of the current start; kept after a shut-down.
    [[nodiscard]] static const std::shared_ptr<Config::Config>& Config() { return state().config; }
    [[nodiscard]] static Data::IDataService* Data() { return state().data.get(); }
    [[nodiscard]] static Engine::IBehaviourHostService* BehaviourHost() {
        return state().behaviourHost.get();
    }
    [[nodiscard]] static IActivityService* Activity() { return state().activity.get(); }
    [[nodiscard]] static States::IStateService* States() { return state().states.get(); }
    [[nodiscard]] static Input::IInputService* Input() { return state().input.get(); }
    [[nodiscard]] static Assets::IAssetsService* Assets() { return state().assets.get(); }
    [[nodiscard]] static Advertisements::IAdvertsService* Adverts() { return state().adverts.get(); }
    [[nodiscard]] static Audio::IAudioService* Audio() { return state().audio.get(); }
    [[nodiscard]] static Localization::ILocalizationService* Localization() {
        return state().localization.get();
    }
    [[nodiscard]] static Localization::ILocalizationService* Locale() { return Localization(); }
    [[nodiscard]] static Plugins::IPluginsService* Plugins() { return state().plugins.get(); }
    [[nodiscard]] static Store::IStoreService* Store() { return state().store.get(); }
    [[nodiscard]] static UI::IUIService* UI() { return state().ui.get(); }
    [[nodiscard]] static FilteredLoggerConfigurator::ILoggerConfiguratorService* LoggerConfigurator() {
        return state().loggerConfigurator.get();
    }
    [[nodiscard]] static Initialization::IRemoteConfigHandler* RemoteConfigHandler() {
        return state().remoteConfigHandler.get();
    }

    // Each service property can also be set (tests and hosts that install a service by hand); the
    // next start or shut-down sets them again.
    static void Data(std::shared_ptr<Data::IDataService> value) { state().data = std::move(value); }
    static void BehaviourHost(std::shared_ptr<Engine::IBehaviourHostService> value) {
        state().behaviourHost = std::move(value);
    }
    static void Activity(std::shared_ptr<IActivityService> value) { state().activity = std::move(value); }
    static void States(std::shared_ptr<States::IStateService> value) { state().states = std::move(value); }
    static void Input(std::shared_ptr<Input::IInputService> value) { state().input = std::move(value); }
    static void Assets(std::shared_ptr<Assets::IAssetsService> value) { state().assets = std::move(value); }
    static void Adverts(std::shared_ptr<Advertisements::IAdvertsService> value) {
        state().adverts = std::move(value);
    }
    static void Audio(std::shared_ptr<Audio::IAudioService> value) { state().audio = std::move(value); }
    static void Localization(std::shared_ptr<Localization::ILocalizationService> value) {
        state().localization = std::move(value);
    }
    static void Plugins(std::shared_ptr<Plugins::IPluginsService> value) {
        state().plugins = std::move(value);
    }
    static void Store(std::shared_ptr<Store::IStoreService> value) { state().store = std::move(value); }
    static void UI(std::shared_ptr<UI::IUIService> value) { state().ui = std::move(value); }
    static void
    LoggerConfigurator(std::shared_ptr<FilteredLoggerConfigurator::ILoggerConfiguratorService> value) {
        state().loggerConfigurator = std::move(value);
    }
    static void RemoteConfigHandler(std::shared_ptr<Initialization::IRemoteConfigHandler> value) {
        state().remoteConfigHandler = std::move(value);
    }

    // The scene named "Core" that the framework's own objects live in, made on first use and again
    // whenever the one made before is no longer loaded; invalid while no world runs. Deinitialize
    // destroys its root objects before the services stop.
    [[nodiscard]] static Runtime::Scene Scene();

    [[nodiscard]] static bool IsInitialized() { return Initializer().IsInitialized; }
    [[nodiscard]] static bool IsInitializing() { return Initializer().IsInitializing; }
    [[nodiscard]] static bool IsDeinitializing() { return state().isDeinitializing; }
    [[nodiscard]] static bool IsShuttingDown() { return state().isShuttingDown; }

    static void Initialize(std::function<void(bool succeeded)> callback = {});
    static void Deinitialize(std::function<void()> callback = {});
    // Stops every service without the state service; keeps the instances unless asked.
    static void ShutDown(bool clearServiceInstances, std::function<void()> callback = {});
    // The first service of the current start, in initialization order, that is a T.
    template <typename T> [[nodiscard]] static T* GetService() { return Initializer().GetService<T>(); }
    static void RequestBack();

    [[nodiscard]] static Initialization::CoreInitializer& Initializer();
    // Forgets every service and the cached document and serves the types of `types` from now on
    // (tests and the data service's restart of a fresh framework use the default). The set-up runs
    // again on next use.
    static void Reset(const TypeRegistry& types = TypeRegistry::Global());

    static inline Event<> WillInitialize;
    static inline Event<> InitializationSucceeded;
    static inline Event<> InitializationFailed;
    static inline Event<> WillDeinitialize;
    static inline Event<> Deinitialized;

private:
    struct State;
    static State& state();
    static void OnShutDown(std::function<void()> callback);

    struct State {
        std::shared_ptr<Config::Config> config;
        std::shared_ptr<Data::IDataService> data;
        std::shared_ptr<Engine::IBehaviourHostService> behaviourHost;
        std::shared_ptr<IActivityService> activity;
        std::shared_ptr<States::IStateService> states;
        std::shared_ptr<Input::IInputService> input;
        std::shared_ptr<Assets::IAssetsService> assets;
        std::shared_ptr<Advertisements::IAdvertsService> adverts;
        std::shared_ptr<Audio::IAudioService> audio;
        std::shared_ptr<Localization::ILocalizationService> localization;
        std::shared_ptr<Plugins::IPluginsService> plugins;
        std::shared_ptr<Store::IStoreService> store;
        std::shared_ptr<UI::IUIService> ui;
        std::shared_ptr<FilteredLoggerConfigurator::ILoggerConfiguratorService> loggerConfigurator;
        std::shared_ptr<Initialization::IRemoteConfigHandler> remoteConfigHandler;
        Runtime::Scene scene;
        bool isDeinitializing = false;
        bool isShuttingDown = false;
        std::vector<std::function<void(bool)>> pendingCallbacks;
        const TypeRegistry* types = &TypeRegistry::Global();
        Initialization::CoreClass coreClass;
        std::unique_ptr<Initialization::CoreInitializer> initializer;
    };
};

} // namespace Velmora
