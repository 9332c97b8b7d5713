#pragma once

#include "core/base/Event.h"
#include "core/logging/LoggerOutputConfig.h"
#include "core/logging/configurator/LoggerConfiguratorConfigNode.h"

#include <memory>

namespace Velmora::FilteredLoggerConfigurator {

// Hands the logger the node of the configuration document and reports when a patch changed it,
// so that the logger rebuilds output, filter and categories from its current content.
class LoggerConfiguratorOutputLoader final : public FilteredLogger::ILoggerOutputConfigLoader {
public:
    LoggerConfiguratorOutputLoader() = default;
    LoggerConfiguratorOutputLoader(const LoggerConfiguratorOutputLoader&) = delete;
    LoggerConfiguratorOutputLoader& operator=(const LoggerConfiguratorOutputLoader&) = delete;

    [[nodiscard]] bool AutogenerateCategories() const override;
    // The document's node (its class defaults when the document has none).
    [[nodiscard]] std::shared_ptr<FilteredLogger::ILoggerOutputConfig> Load() override;

    // The node last loaded by any loader.
    [[nodiscard]] static const std::shared_ptr<LoggerConfiguratorConfigNode>& LoggerOutputConfig();
    // Forgets the node last loaded (a framework restart or a test).
    static void Reset();

private:
    ScopedConnection updated_;
};

} // namespace Velmora::FilteredLoggerConfigurator
