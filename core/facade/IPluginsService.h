#pragma once

#include "core/services/ICoreServiceBase.h"

#include <string>
#include <string_view>

namespace Velmora::Plugins {

// The native plug-in bundle's remote configuration values.
class IConfig {
public:
    virtual ~IConfig() = default;
    [[nodiscard]] virtual std::string GetParameter(std::string_view key,
                                                   std::string_view defaultValue) const = 0;
    // Raised on the main thread whenever new remote values have arrived.
    [[nodiscard]] virtual Event<>& NewConfigDownloaded() = 0;
};

class ITracking {
public:
    virtual ~ITracking() = default;
    virtual void LogEvent(std::string_view eventName) = 0;
};

// The native side's system signals: it asks to block all touch input, and to release it again.
class ISystem {
public:
    virtual ~ISystem() = default;
    [[nodiscard]] virtual Event<>& DisableAllTouches() = 0;
    [[nodiscard]] virtual Event<>& EnableAllTouches() = 0;
};

// The native plug-in bundle. Declared only (Core::Plugins stays empty in this build); the remote
// configuration handler and the start-up use what is declared here.
class IPluginsService : public virtual ICoreService {
public:
    [[nodiscard]] virtual Event<>& Initialized() = 0;
    [[nodiscard]] virtual IConfig& Config() = 0;
    [[nodiscard]] virtual ITracking& Tracking() = 0;
    [[nodiscard]] virtual ISystem& System() = 0;
};

// Former name.
class IPluginsModule : public IPluginsService {};

} // namespace Velmora::Plugins
