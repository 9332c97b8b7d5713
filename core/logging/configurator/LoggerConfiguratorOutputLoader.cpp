/*
 * Loads the logger's node from the configuration and relays the node's external updates through
 * LoggerOutputConfigChangedFrom. The node sits in one static that all loaders share, so
 * AutogenerateCategories answers false while none is loaded.
 */
#include "core/logging/configurator/LoggerConfiguratorOutputLoader.h"

#include "core/config/Config.h"
#include "core/config/ConfigTools.h"

namespace Velmora::FilteredLoggerConfigurator {
namespace {

std::shared_ptr<LoggerConfiguratorConfigNode>& LoadedNode() {
    static std::shared_ptr<LoggerConfiguratorConfigNode> node;
    return node;
}

} // namespace

bool LoggerConfiguratorOutputLoader::AutogenerateCategories() const {
    const auto& node = LoadedNode();
    return node != nullptr && node->CurrentBuildFilterSettings().autogenerateCategories;
}

std::shared_ptr<FilteredLogger::ILoggerOutputConfig> LoggerConfiguratorOutputLoader::Load() {
    updated_.Disconnect();
    std::shared_ptr<LoggerConfiguratorConfigNode> node =
        Config::ConfigTools::LoadConfig()->GetConfigNode<LoggerConfiguratorConfigNode>();
    LoadedNode() = node;
    if (!node)
        return nullptr;
    // The handler is held by the node's own event, so capturing the node strongly would form a
    // cycle that keeps it alive. The weak pointer avoids that.
    updated_ = node->UpdatedExternallyEvent.Add([this, weak = std::weak_ptr(node)] {
        if (const auto changed = weak.lock())
            LoggerOutputConfigChangedFrom.Raise(changed, changed);
    });
    return node;
}

const std::shared_ptr<LoggerConfiguratorConfigNode>& LoggerConfiguratorOutputLoader::LoggerOutputConfig() {
    return LoadedNode();
}

void LoggerConfiguratorOutputLoader::Reset() {
    LoadedNode().reset();
}

} // namespace Velmora::FilteredLoggerConfigurator
