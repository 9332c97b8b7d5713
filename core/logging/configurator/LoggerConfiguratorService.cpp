#include "core/logging/configurator/LoggerConfiguratorService.h"

#include "core/logging/Log.h"
#include "core/logging/configurator/LoggerConfiguratorOutputLoader.h"

namespace Velmora::FilteredLoggerConfigurator {

std::shared_ptr<FilteredLogger::ILoggerOutputConfig> LoggerConfiguratorService::LoggerOutputConfig() const {
    return LoggerConfiguratorOutputLoader::LoggerOutputConfig();
}

void LoggerConfiguratorService::OnInitialize(std::function<void(bool)> callback) {
    // The logger keeps its loaders for the whole run, so a restarted framework adds none.
    static const bool added = [] {
        Log::Logger().AddLoader(std::make_shared<LoggerConfiguratorOutputLoader>());
        return true;
    }();
    (void)added;
    callback(true);
}

} // namespace Velmora::FilteredLoggerConfigurator
