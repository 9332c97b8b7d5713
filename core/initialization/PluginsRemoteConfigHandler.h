#pragma once

#include "core/base/Event.h"
#include "core/config/ConfigNode.h"
#include "core/initialization/IRemoteConfigHandler.h"

#include <string>

namespace Velmora::Initialization {

class PluginsRemoteHandlerConfig : public Config::ConfigNode {
public:
    static constexpr const char* DefaultConfigKey = "PluginsRemoteHandlerConfig";
    static constexpr const char* DefaultNodeFileName = "Plugins Remote Handler Config Node";

    // The plug-in configuration parameter that carries the patch.
    std::string coreDiffKey = "CORE_CONFIG_DIFF";

    [[nodiscard]] std::string Key() const override { return DefaultConfigKey; }
};

// The framework's own handler: takes the patch from a parameter of the native plug-in bundle's
// remote configuration once the framework has started, and again whenever new values arrive.
// It never holds back the start.
class PluginsRemoteConfigHandler : public IRemoteConfigHandler {
public:
    [[nodiscard]] bool IsAwaitable() const override { return false; }
    void Initialize(std::function<void()> configDownloadedCallback) override;
    void Deinitialize(std::function<void()> callback) override;

private:
    void CoreOnInitializationSucceeded();
    void OnPluginsInitialized();
    void TryApplyPatchFromRemoteConfig();

    std::string coreDiffKey;
    ScopedConnection coreInitialized_;
    ScopedConnection pluginsInitialized_;
    ScopedConnection configDownloaded_;
};

} // namespace Velmora::Initialization
