#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora::FilteredLoggerConfigurator {

// The logger's configuration from its node, published as Core::LoggerConfigurator.
class ILoggerConfiguratorService : public virtual ICoreService {};

// Former name.
class ILoggerConfiguratorModule : public ILoggerConfiguratorService {};

} // namespace Velmora::FilteredLoggerConfigurator
