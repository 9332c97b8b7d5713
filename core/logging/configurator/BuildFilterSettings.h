#pragma once

#include "core/logging/CategoryConfig.h"
#include "core/logging/LoggerOutput.h"
#include "core/logging/Severity.h"

#include <string>
#include <vector>

namespace Velmora::FilteredLoggerConfigurator {

// Which output writes, which severities it takes, and whether callers' categories are derived.
struct BuildFilterSettings {
    BuildFilterSettings() = default;
    explicit BuildFilterSettings(FilteredLogger::Severity customFilter) : typeFilter(customFilter) {}

    std::string outputType = "Velmora.FilteredLogger.Output.EngineOutput";
    FilteredLogger::Severity typeFilter = FilteredLogger::EverySeverity;
    bool autogenerateCategories = true;

    // The output class `outputType` names, also by a former name; none for an empty or unknown name.
    [[nodiscard]] FilteredLogger::LoggerOutputType OutputProviderType() const;
    void OutputProviderType(const FilteredLogger::LoggerOutputType& type) { outputType = type.name; }
};

// A named group of categories; the two flags only guide the configuration tools.
struct CategoryGroup {
    CategoryGroup() = default;
    explicit CategoryGroup(std::string groupName) : disableNameChanges(true), name(std::move(groupName)) {}
    CategoryGroup(std::string groupName, bool disableCategories)
        : disableNameChanges(true), disableCategoriesChanges(disableCategories), name(std::move(groupName)) {}

    bool disableNameChanges = false;
    bool disableCategoriesChanges = false;
    std::string name = "New Group";
    std::vector<FilteredLogger::Config::CategoryConfig> categories;
};

// A presentation hint for the configuration tools.
struct BuildFilterSettingsDrawerAttribute {
    std::string DisplayedName;
    bool DisabledAutogenerateCategories = false;
};

} // namespace Velmora::FilteredLoggerConfigurator
