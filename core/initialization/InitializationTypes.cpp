/*
 * Describes the start-up's configuration and handler types to the type registry, so that they can
 * be found by name and their fields reached by name. The strings are independent of the C++
 * identifiers, so renaming a class or member does not change them.
 */
#include "core/initialization/InitializationTypes.h"

#include "core/config/Config.h"
#include "core/config/ConfigNode.h"
#include "core/initialization/IRemoteConfigHandler.h"
#include "core/initialization/PluginsRemoteConfigHandler.h"
#include "core/initialization/ServicesFacadeConfigNode.h"
#include "core/reflection/TypeRegistry.h"

namespace Velmora {

void RegisterInitializationTypes(TypeRegistry& types) {
    using namespace Initialization;
    // CoreProperty::Of looks its type up in the registry; for a Config property made without this
    // record it would find none, and setting it would store null.
    types.Record<Config::Config>("Velmora.Config.Config", "Core").Base<PropertyTree>();
    types.Record<IRemoteConfigHandler>("Velmora.Initialization.IRemoteConfigHandler", "Core").Interface();
    // The same full name is the default of remoteConfigHandlerTypeName in
    // ServicesFacadeConfigNode, so the two strings must change together.
    types.Record<PluginsRemoteConfigHandler>("Velmora.Initialization.PluginsRemoteConfigHandler", "Core")
        .Implements<IRemoteConfigHandler>();
    types.Record<PluginsRemoteHandlerConfig>("Velmora.Initialization.PluginsRemoteHandlerConfig", "Core")
        .Base<Config::ConfigNode>()
        .Field("coreDiffKey", &PluginsRemoteHandlerConfig::coreDiffKey);
    // Recorded without a ConfigNode base because it is a plain struct with no key of its own; it
    // is held as the servicesConfig field of the node below.
    types.Record<ServicesConfig>("Velmora.Initialization.ServicesConfig", "Core")
        .Field("assetsServiceType", &ServicesConfig::assetsServiceType)
        .Field("advertsServiceType", &ServicesConfig::advertsServiceType)
        .Field("audioServiceType", &ServicesConfig::audioServiceType)
        .Field("dataServiceType", &ServicesConfig::dataServiceType)
        .Field("localizationServiceType", &ServicesConfig::localizationServiceType)
        .Field("loggerConfiguratorServiceType", &ServicesConfig::loggerConfiguratorServiceType)
        .Field("pluginsServiceType", &ServicesConfig::pluginsServiceType)
        .Field("stateServiceType", &ServicesConfig::stateServiceType)
        .Field("storeServiceType", &ServicesConfig::storeServiceType)
        .Field("dateTimeServiceType", &ServicesConfig::dateTimeServiceType);
    // A member added to the node needs its own Field entry here, as the list is written by hand.
    types.Record<ServicesFacadeConfigNode>("Velmora.Initialization.ServicesFacadeConfigNode", "Core")
        .Base<Config::ConfigNode>()
        .Field("initializeCoreAutomatically", &ServicesFacadeConfigNode::initializeCoreAutomatically)
        .Field("remoteConfigHandlerTypeName", &ServicesFacadeConfigNode::remoteConfigHandlerTypeName)
        .Field("waitForRemoteConfig", &ServicesFacadeConfigNode::waitForRemoteConfig)
        .Field("waitForRemoteConfigTimeout", &ServicesFacadeConfigNode::waitForRemoteConfigTimeout)
        .Field("servicesConfig", &ServicesFacadeConfigNode::servicesConfig)
        .Field("ignoredInitializationFailureTypes",
               &ServicesFacadeConfigNode::ignoredInitializationFailureTypes);
}

} // namespace Velmora
