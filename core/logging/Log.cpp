#include "core/logging/Log.h"

#include <atomic>

namespace Velmora {
namespace {

std::atomic<bool> isConstructing{false};

} // namespace

FilteredLogger::Logger& Log::Logger() {
    static FilteredLogger::Logger& logger = []() -> FilteredLogger::Logger& {
        isConstructing.store(true);
        // Loader types are registered by the logger configuration service through AddLoader once
        // it exists; at creation there are none. Never destroyed: threads that outlive `main`, such
        // as the shared HTTP client's network thread calling back for a transfer, may still log
        // while the process exits.
        static auto* const instance = new FilteredLogger::Logger;
        isConstructing.store(false);
        return *instance;
    }();
    return logger;
}

bool Log::IsCreated() {
    return !isConstructing.load();
}

bool Log::CanDisplayLog(Severity severity, LogSite site) {
    return CanDisplayLog(Default, severity, site);
}

bool Log::CanDisplayLog(Priority priority, Severity severity, LogSite site) {
    FilteredLogger::CallerCategories categories(site);
    return Logger().CanDisplayLog(priority, severity, categories);
}

bool Log::CanDisplayLog(const FilteredLogger::ILoggerOutputConfig& outputConfig, Severity severity,
                        LogSite site) {
    return CanDisplayLog(outputConfig, Default, severity, site);
}

bool Log::CanDisplayLog(const FilteredLogger::ILoggerOutputConfig& outputConfig, Priority priority,
                        Severity severity, LogSite site) {
    FilteredLogger::CallerCategories categories(site);
    return Logger().CanDisplayLog(outputConfig, priority, severity, categories);
}

void Log::AddConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config) {
    Logger().AddConfig(config);
}
void Log::RemoveConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config) {
    Logger().RemoveConfig(config);
}
bool Log::AutogenerateCategories() {
    return Logger().AutogenerateCategories();
}
void Log::AutogenerateCategories(bool value) {
    Logger().AutogenerateCategories(value);
}

} // namespace Velmora
