#pragma once

#include "core/config/ConfigNode.h"

#include <string>
#include <vector>

namespace Velmora::Initialization {

// Implementation type names of the configurable services ("" = the interface's default).
struct ServicesConfig {
    std::string assetsServiceType;
    std::string advertsServiceType;
    std::string audioServiceType;
    std::string dataServiceType;
    std::string localizationServiceType;
    std::string loggerConfiguratorServiceType;
    std::string pluginsServiceType;
    std::string stateServiceType;
    std::string storeServiceType;
    std::string dateTimeServiceType;
};

// How the framework starts: the node "servicesFacade" of the configuration document.
class ServicesFacadeConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "servicesFacade";
    static constexpr const char* DefaultFileName = "Services Facade Config Node";
    static constexpr const char* CoreServicesConfigPath = "servicesFacade/servicesConfig";

    bool initializeCoreAutomatically = true;
    std::string remoteConfigHandlerTypeName = "Velmora.Initialization.PluginsRemoteConfigHandler";
    bool waitForRemoteConfig = false;
    // Seconds the start-up waits for an awaitable handler before it goes on with the stored document.
    float waitForRemoteConfigTimeout = 5.0f;
    ServicesConfig servicesConfig;
    std::vector<std::string> ignoredInitializationFailureTypes;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

} // namespace Velmora::Initialization
