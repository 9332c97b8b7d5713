#pragma once

#include "core/activity/ActivityConfig.h"
#include "core/facade/IActivityService.h"
#include "core/facade/IPluginsService.h"
#include "core/facade/IStateService.h"
#include "core/facade/IUIService.h"
#include "core/services/AsyncCoreService.h"
#include "core/utility/Semaphore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Velmora {

// The counted activity mode. The first Enter shows the activity window and, with a state machine,
// enters the activity state; nested Enter/Exit pairs only move the counter; the last Exit hides
// the window and leaves the state. Entering and leaving wait for the state machine to start or to
// end a switch. Without state machine and window manager both complete at once with success.
// The native side's "block all touches" and "release them" signals enter and exit.
//
// Every Enter and Exit callback is called exactly once: callers that wait for the first entry are
// called with its result, Exit callbacks when the last caller has left (or with false when that
// exit is overtaken by a new Enter). Main thread only.
class ActivityService final : public AsyncCoreService, public IActivityService {
public:
    // What the service works with; by default Core's state machine, window manager and plug-ins,
    // read when the service starts.
    struct Collaborators {
        States::IStateService* states = nullptr;
        UI::IUIService* ui = nullptr;
        Plugins::IPluginsService* plugins = nullptr;
    };

    ActivityService();
    explicit ActivityService(Collaborators collaborators);

    using IActivityService::Enter;
    using IActivityService::Exit;

    [[nodiscard]] bool IsEntered() const override { return entered_.IsLocked(); }
    void Enter(bool withTransition, std::function<void(bool)> callback) override;
    void Exit(bool withTransition, std::function<void(bool)> callback) override;

    // How many callers are inside.
    [[nodiscard]] std::int32_t EnteredCount() const { return entered_.Value(); }
    [[nodiscard]] const std::shared_ptr<ActivityConfig>& ConfigNode() const { return config_; }

protected:
    void OnInitialize(std::function<void(bool)> callback) override;
    void OnDeinitialize(std::function<void()> callback) override;

private:
    using Continuation = std::function<void()>;

    void EnterActivityState();
    void EnterState();
    void StatesOnActiveStateChanged(const std::shared_ptr<States::IState>& previous,
                                    const std::shared_ptr<States::IState>& current);
    void StatesOnStartSucceeded();
    void StatesOnStartFailed();
    void OnActivityStateBecameActive(const std::shared_ptr<States::IState>& state);
    void ActivityStateExited();
    void ShowActivityWindow(Continuation onSuccess, Continuation onFailure);
    void HideActivityWindow(bool withTransition, Continuation onSuccess, Continuation onFailure);
    void HandleCanceledActivityWindowShow();
    void HideActivityAndExitState(bool withTransition);
    void LeaveActivityState();
    void FinishEntering(bool result);
    void CallExitCallback(bool result);
    // A continuation that does nothing once this service is gone.
    [[nodiscard]] Continuation Guarded(void (ActivityService::*step)());
    [[nodiscard]] Continuation Guarded(Continuation step);

    bool useCore_ = true;
    Collaborators collaborators_;
    std::shared_ptr<ActivityConfig> config_;
    std::shared_ptr<States::IState> activityState_;
    std::vector<std::function<void(bool)>> enterCallback_;
    bool enterWithTransition_ = true;
    std::vector<std::function<void(bool)>> exitCallback_;
    bool isAwaitingStateTransition_ = false;
    bool isAwaitingStateMachineStartup_ = false;
    bool isAwaitingStateTransitionDuringExit_ = false;
    bool lastExitStateWithTransition_ = true;
    bool wasActivityStateAborted_ = false;
    Semaphore entered_;
    bool isEntering_ = false;

    std::vector<ScopedConnection> subscriptions_;
    ScopedConnection activityStateExit_;
    // Expires with the service, so that a window answering late finds nothing to continue.
    std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
};

} // namespace Velmora
