#pragma once

#include "core/base/Event.h"

#include <functional>

namespace Velmora {

// The contract every framework service follows, so that Core can find, order, start, stop and
// publish it without knowing it. Only the start-up machinery calls Initialize and Deinitialize.
class ICoreServiceBase {
public:
    virtual ~ICoreServiceBase() = default;
    [[nodiscard]] virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

// A service candidate of the start-up scan: every registered type that implements it.
class ICoreService : public virtual ICoreServiceBase {};

// A service whose start and stop end later: it reports through these events instead of returning.
class IAsyncCoreService : public virtual ICoreService {
public:
    [[nodiscard]] virtual Event<>& WillInitialize() = 0;
    [[nodiscard]] virtual Event<>& InitializationSucceeded() = 0;
    [[nodiscard]] virtual Event<>& InitializationFailed() = 0;
    [[nodiscard]] virtual Event<>& WillDeinitialize() = 0;
    [[nodiscard]] virtual Event<>& Deinitialized() = 0;
};

// Former names, still accepted in configuration and dependency lists.
class ICoreModuleBase : public virtual ICoreServiceBase {};
class ICoreModule : public virtual ICoreService {};
class IAsyncCoreModule : public virtual IAsyncCoreService {};

} // namespace Velmora
