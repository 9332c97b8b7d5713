#pragma once

#include "core/services/ICoreServiceBase.h"

#include <functional>
#include <memory>
#include <string_view>

namespace Velmora::States {

// One application state of the state machine.
class IState {
public:
    virtual ~IState() = default;
    [[nodiscard]] virtual std::string_view Id() const = 0;
    // Raised with the state when the state machine leaves it.
    [[nodiscard]] virtual Event<IState&>& Exited() = 0;
};

// The application's state machine. Declared only: no implementation exists in this build, so
// Core::States stays empty; these are the calls Core makes on it when one is installed.
class IStateService : public virtual ICoreService {
public:
    virtual void StartUp() = 0;
    virtual void ShutDown(std::function<void()> callback) = 0;
    virtual void ProcessBackRequest() = 0;

    [[nodiscard]] virtual bool IsStarted() const = 0;
    [[nodiscard]] virtual bool IsShuttingDown() const = 0;
    // A switch from one state to another is under way.
    [[nodiscard]] virtual bool IsSwitchingStates() const = 0;
    // Previous and current state, once a switch has ended (the previous one may be null).
    [[nodiscard]] virtual Event<const std::shared_ptr<IState>&, const std::shared_ptr<IState>&>&
    ActiveStateChanged() = 0;
    [[nodiscard]] virtual Event<>& StartSucceeded() = 0;
    [[nodiscard]] virtual Event<>& StartFailed() = 0;
    virtual void EnterState(std::string_view stateId) = 0;
    virtual void ExitState(IState& state) = 0;
};

// Former name.
class IStateModule : public IStateService {};

} // namespace Velmora::States
