#pragma once

#include "core/logging/Severity.h"

#include <array>
#include <string>

namespace Velmora::FilteredLogger::Config {

// The filter of one category ("Velmora.Data" or "Velmora.Data.DataService.SaveAll") in one output.
struct CategoryConfig {
    std::string category;
    Severity logTypeFilter = EverySeverity;
    Priority minimumPriority = 0;
    // A hint for the configuration tools; filtering ignores it.
    bool readOnlyCategory = false;

    [[nodiscard]] static constexpr Severity EvaluateSeverityFilter(bool logInfo, bool logWarning,
                                                                   bool logError) {
        return (logInfo ? Severity::Info : Severity::None) |
               (logWarning ? Severity::Warning : Severity::None) |
               (logError ? Severity::Error : Severity::None);
    }
    [[nodiscard]] static constexpr Severity EvaluateSeverityFilter(const std::array<bool, 3>& flags) {
        return EvaluateSeverityFilter(flags[0], flags[1], flags[2]);
    }
};

} // namespace Velmora::FilteredLogger::Config
