#pragma once

#include "core/logging/LoggerOutputConfig.h"
#include "core/services/ICoreServiceBase.h"

#include <memory>

namespace Velmora::FilteredLoggerConfigurator {

// The logger's configuration from its node, published as Core::LoggerConfigurator.
class ILoggerConfiguratorService : public virtual ICoreService {
public:
    // Null until the logger has loaded the node.
    [[nodiscard]] virtual std::shared_ptr<FilteredLogger::ILoggerOutputConfig> LoggerOutputConfig() const = 0;
};

// Former name.
class ILoggerConfiguratorModule : public ILoggerConfiguratorService {};

} // namespace Velmora::FilteredLoggerConfigurator
