#pragma once

#include "core/config/ConfigNode.h"
#include "core/logging/LoggerOutputConfig.h"
#include "core/logging/configurator/BuildFilterSettings.h"

#include <optional>
#include <vector>

namespace Velmora::FilteredLoggerConfigurator {

// The logger's configured output, stored in the document under the key of its class. Once it is
// active the built-in output is gone and only the output it names writes. The running application
// reads the release settings; the other two travel with the node for the configuration tools.
class LoggerConfiguratorConfigNode : public Config::JsonConfigNode,
                                     public FilteredLogger::ILoggerOutputConfig {
public:
    static constexpr const char* DefaultNodeFileName = "Logger Config Node";

    BuildFilterSettings releaseBuildFilterSettings{FilteredLogger::Severity::Warning |
                                                   FilteredLogger::Severity::Error};
    BuildFilterSettings devBuildFilterSettings;
    BuildFilterSettings editorFilterSettings;
    CategoryGroup predefinedCategories{"Predefined Categories", true};
    std::vector<FilteredLogger::Config::CategoryConfig> customCategories;
    std::vector<CategoryGroup> groupedCategories;

    [[nodiscard]] const BuildFilterSettings& CurrentBuildFilterSettings() const {
        return releaseBuildFilterSettings;
    }

    [[nodiscard]] std::string_view TypeName() const override {
        return "Velmora.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode";
    }
    // Predefined, then custom, then each group's categories: combined on the first read and kept
    // until a patch changes the node.
    [[nodiscard]] const std::vector<FilteredLogger::Config::CategoryConfig>* Categories() const override;
    [[nodiscard]] FilteredLogger::Severity TypeFilter() const override {
        return CurrentBuildFilterSettings().typeFilter;
    }
    [[nodiscard]] FilteredLogger::LoggerOutputType OutputProviderType() const override {
        return CurrentBuildFilterSettings().OutputProviderType();
    }
    [[nodiscard]] bool DisableBuiltInOutput() const override { return true; }

protected:
    void OnContentExternallyUpdated() override;

private:
    mutable std::optional<std::vector<FilteredLogger::Config::CategoryConfig>> allCategories_;
};

// The same node under its second class name.
class LoggerOutputConfig final : public LoggerConfiguratorConfigNode {
public:
    [[nodiscard]] std::string_view TypeName() const override {
        return "Velmora.FilteredLoggerConfigurator.LoggerOutputConfig";
    }
};

} // namespace Velmora::FilteredLoggerConfigurator
