/*
 * Fills the given registry with descriptions of the service types; no service is created here, and
 * default implementations are named by string. The contract types come first, then their obsolete
 * module names, then one Facade call for each configurable service, which records the current
 * interface and its obsolete alias together. Relations point from the derived type to its base,
 * and the order of calls has each type recorded before another one names it. The calls share only
 * the registry and the constant module name.
 */
#include "core/services/ServiceTypes.h"

#include "core/facade/IActivityService.h"
#include "core/facade/IAdvertsService.h"
#include "core/facade/IAssetsService.h"
#include "core/facade/IAudioService.h"
#include "core/facade/IBehaviourHostService.h"
#include "core/facade/IDataService.h"
#include "core/facade/IDateTimeProviderService.h"
#include "core/facade/IInputService.h"
#include "core/facade/ILocalizationService.h"
#include "core/facade/ILoggerConfiguratorService.h"
#include "core/facade/IPluginsService.h"
#include "core/facade/IStateService.h"
#include "core/facade/IStoreService.h"
#include "core/facade/IUIService.h"
#include "core/reflection/ObsoleteAttribute.h"
#include "core/reflection/TypeRegistry.h"
#include "core/services/AsyncCoreService.h"
#include "core/services/CoreService.h"
#include "core/services/ServiceAttributes.h"

#include <string>

namespace Velmora {
namespace {

constexpr const char* Module = "Core";

// One configurable service interface and its former alias.
template <typename Interface, typename FormerInterface>
void Facade(TypeRegistry& types, const std::string& name, const std::string& formerName,
            const std::string& typeKey, const std::string& defaultType, bool failCore) {
    // The result type depends on the template parameter, so Implements needs the template keyword
    // here, unlike in RegisterServiceTypes. The key, default and failure attributes go on the
    // current interface only. The four text arguments are adjacent and of one type, so the
    // compiler does not notice when a caller swaps two of them.
    types.Record<Interface>(name, Module)
        .Interface()
        .template Implements<ICoreService>()
        .With(ServiceTypeKeyAttribute(typeKey, defaultType))
        .With(ServiceInitializationConfigurationAttribute(failCore));
    // The alias is recorded as implementing the current interface, so the relation runs from the
    // former name to the new one. It carries the obsolete mark but no configuration key of its
    // own.
    types.Record<FormerInterface>(formerName, Module)
        .Interface()
        .template Implements<Interface>()
        .With(ObsoleteAttribute{});
}

} // namespace

void RegisterServiceTypes(TypeRegistry& types) {
    types.Record<ICoreServiceBase>("Velmora.ICoreServiceBase", Module).Interface();
    types.Record<ICoreService>("Velmora.ICoreService", Module).Interface().Implements<ICoreServiceBase>();
    types.Record<IAsyncCoreService>("Velmora.IAsyncCoreService", Module)
        .Interface()
        .Implements<ICoreService>();
    // The two abstract bases are recorded side by side: each implements its own interface, and
    // neither is given as the base of the other.
    types.Record<CoreService>("Velmora.CoreService", Module).Abstract().Implements<ICoreService>();
    types.Record<AsyncCoreService>("Velmora.AsyncCoreService", Module)
        .Abstract()
        .Implements<IAsyncCoreService>();

    // Each former name is tied straight to its current counterpart, not to the other former names.
    // ICoreModule, for example, is recorded under ICoreService and not under ICoreModuleBase.
    types.Record<ICoreModuleBase>("Velmora.ICoreModuleBase", Module)
        .Interface()
        .Implements<ICoreServiceBase>()
        .With(ObsoleteAttribute{});
    types.Record<ICoreModule>("Velmora.ICoreModule", Module)
        .Interface()
        .Implements<ICoreService>()
        .With(ObsoleteAttribute{});
    types.Record<IAsyncCoreModule>("Velmora.IAsyncCoreModule", Module)
        .Interface()
        .Implements<IAsyncCoreService>()
        .With(ObsoleteAttribute{});
    // The former classes use Base instead of Implements because their counterparts are classes,
    // not interfaces.
    types.Record<CoreModule>("Velmora.CoreModule", Module)
        .Abstract()
        .Base<CoreService>()
        .With(ObsoleteAttribute{});
    types.Record<AsyncCoreModule>("Velmora.AsyncCoreModule", Module)
        .Abstract()
        .Base<AsyncCoreService>()
        .With(ObsoleteAttribute{});

    // The facade table: identifying interface, configuration path of its implementation's name,
    // default implementation, whether its failure stops the start-up.
    const std::string config = "servicesFacade/servicesConfig/";
    // The key is joined by plain concatenation, so the prefix must keep its closing slash: this
    // one becomes "servicesFacade/servicesConfig/dataServiceType". The default is only text here,
    // so renaming the implementation does not break the build and this string must be changed with
    // it.
    Facade<Data::IDataService, Data::IDataModule>(types, "Velmora.Data.IDataService",
                                                  "Velmora.Data.IDataModule", config + "dataServiceType",
                                                  "Velmora.Data.DataService", true);
    Facade<Engine::IBehaviourHostService, Engine::IBehaviourHostModule>(
        types, "Velmora.Engine.IBehaviourHostService", "Velmora.Engine.IBehaviourHostModule",
        config + "behaviourHostServiceType", "Velmora.Engine.BehaviourHostService", true);
    Facade<FilteredLoggerConfigurator::ILoggerConfiguratorService,
           FilteredLoggerConfigurator::ILoggerConfiguratorModule>(
        types, "Velmora.FilteredLoggerConfigurator.ILoggerConfiguratorService",
        "Velmora.FilteredLoggerConfigurator.ILoggerConfiguratorModule",
        config + "loggerConfiguratorServiceType",
        "Velmora.FilteredLoggerConfigurator.LoggerConfiguratorService", true);
    Facade<Localization::ILocalizationService, Localization::ILocalizationModule>(
        types, "Velmora.Localization.ILocalizationService", "Velmora.Localization.ILocalizationModule",
        config + "localizationServiceType", "Velmora.Localization.LocalizationService", true);
    Facade<Input::IInputService, Input::IInputModule>(
        types, "Velmora.Input.IInputService", "Velmora.Input.IInputModule", config + "inputServiceType",
        "Velmora.Input.InputService", true);
    Facade<Audio::IAudioService, Audio::IAudioModule>(
        types, "Velmora.Audio.IAudioService", "Velmora.Audio.IAudioModule", config + "audioServiceType",
        "Velmora.Audio.AudioService", true);
    Facade<Assets::IAssetsService, Assets::IAssetsModule>(
        types, "Velmora.Assets.IAssetsService", "Velmora.Assets.IAssetsModule", config + "assetsServiceType",
        "Velmora.Assets.AssetsService", true);
    // This key ends in "ModuleType" although the interface is a service. The key is a
    // configuration path, so changing it to match the other entries would also change which
    // setting is looked up.
    Facade<IActivityService, IActivityModule>(types, "Velmora.IActivityService", "Velmora.IActivityModule",
                                              config + "activityModuleType", "Velmora.ActivityService", true);
    Facade<Advertisements::IAdvertsService, Advertisements::IAdvertsModule>(
        types, "Velmora.Advertisements.IAdvertsService", "Velmora.Advertisements.IAdvertsModule",
        config + "advertsServiceType", "Velmora.Advertisements.AdvertsService", true);
    // As with the activity service, the key keeps the "ModuleType" ending and must match the
    // configuration as it is written.
    Facade<UI::IUIService, UI::IUIModule>(types, "Velmora.UI.IUIService", "Velmora.UI.IUIModule",
                                          config + "uiModuleType", "Velmora.UI.UIService", true);
    Facade<States::IStateService, States::IStateModule>(
        types, "Velmora.States.IStateService", "Velmora.States.IStateModule", config + "stateServiceType",
        "Velmora.States.StateService", true);
    Facade<Store::IStoreService, Store::IStoreModule>(
        types, "Velmora.Store.IStoreService", "Velmora.Store.IStoreModule", config + "storeServiceType",
        "Velmora.Store.StoreService", true);
    // The default lives in Velmora.TestPlugins, not in the namespace of the interface as for the
    // entries above. The last argument is false, so a failure of this service does not stop the
    // start-up.
    Facade<Plugins::IPluginsService, Plugins::IPluginsModule>(
        types, "Velmora.Plugins.IPluginsService", "Velmora.Plugins.IPluginsModule",
        config + "pluginsServiceType", "Velmora.TestPlugins.TestPluginsService", false);
    // Here too a failure does not stop the start-up. The key says "dateTime" without the
    // "Provider" of the interface name, so it cannot be derived from that name.
    Facade<IDateTimeProviderService, IDateTimeProviderModule>(types, "Velmora.IDateTimeProviderService",
                                                              "Velmora.IDateTimeProviderModule",
                                                              config + "dateTimeServiceType", "", false);
}

} // namespace Velmora
