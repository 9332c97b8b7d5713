/*
 * Applies a configuration patch in stages: a successful core start leads to waiting for the
 * plug-ins, and their readiness leads to a first attempt and then one per download. The stages
 * hang on scoped connections whose handlers capture this object.
 */
#include "core/initialization/PluginsRemoteConfigHandler.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"

namespace Velmora::Initialization {

void PluginsRemoteConfigHandler::Initialize(std::function<void()> configDownloadedCallback) {
    if (const auto& config = Core::Config())
        if (const auto node = config->GetDeserializedPropertyTree<PluginsRemoteHandlerConfig>(
                PluginsRemoteHandlerConfig::DefaultConfigKey))
            coreDiffKey = node->coreDiffKey;
    // With no configuration or no node the key stays empty, nothing is subscribed and no patch is
    // ever requested.
    if (!coreDiffKey.empty())
        coreInitialized_ = Core::InitializationSucceeded.Add([this] { CoreOnInitializationSucceeded(); });
    if (configDownloadedCallback)
        configDownloadedCallback();
}

void PluginsRemoteConfigHandler::CoreOnInitializationSucceeded() {
    auto* plugins = Core::Plugins();
    if (plugins == nullptr)
        return;
    if (plugins->IsInitialized())
        OnPluginsInitialized();
    else
        pluginsInitialized_ = plugins->Initialized().Add([this] { OnPluginsInitialized(); });
}

void PluginsRemoteConfigHandler::OnPluginsInitialized() {
    // Dropping this connection keeps a repeated event from running the step again. The attempt
    // that follows covers values that arrived before the download subscription exists.
    pluginsInitialized_.Disconnect();
    TryApplyPatchFromRemoteConfig();
    if (auto* plugins = Core::Plugins())
        configDownloaded_ =
            plugins->Config().NewConfigDownloaded().Add([this] { TryApplyPatchFromRemoteConfig(); });
}

void PluginsRemoteConfigHandler::TryApplyPatchFromRemoteConfig() {
    auto* plugins = Core::Plugins();
    if (plugins == nullptr)
        return;
    // The empty default makes a missing parameter and an empty one alike: no patch.
    const std::string patch = plugins->Config().GetParameter(coreDiffKey, "");
    if (!patch.empty())
        Config::ConfigTools::ApplyPatch(patch, true);
}

void PluginsRemoteConfigHandler::Deinitialize(std::function<void()> callback) {
    coreInitialized_.Disconnect();
    pluginsInitialized_.Disconnect();
    configDownloaded_.Disconnect();
    if (callback)
        callback();
}

} // namespace Velmora::Initialization
