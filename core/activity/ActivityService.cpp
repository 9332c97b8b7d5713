/*
 * Drives the activity mode from a counter and a few waiting flags, over an optional state machine
 * and an optional window. An entry runs through EnterActivityState and EnterState, then pauses
 * until the state machine's event reaches OnActivityStateBecameActive, which shows the window; the
 * window's answer ends in FinishEntering. An exit goes the other way: the window is hidden first,
 * and its answer leaves the state and calls the exit callbacks. The flags tell the state machine
 * handlers which paused step to continue. OnInitialize must run before the first Enter, since it
 * loads config_ and makes the subscriptions.
 */
#include "core/activity/ActivityService.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"

#include <string_view>
#include <utility>

namespace Velmora {
namespace {

// Calls every collected callback once, from a list taken first (a callback may enter or exit again).
void CallAll(std::vector<std::function<void(bool)>>& callbacks, bool result) {
    // The member list is empty while the callbacks run, so one added meanwhile waits there for the
    // next CallAll.
    auto calling = std::exchange(callbacks, {});
    // Enter and Exit store empty callbacks too, hence the test before each call.
    for (auto& callback : calling)
        if (callback)
            callback(result);
}

[[nodiscard]] std::string_view IdOf(const std::shared_ptr<States::IState>& state) {
    return state != nullptr ? state->Id() : std::string_view("null");
}

} // namespace

ActivityService::ActivityService() = default;

// Clears useCore_, so that OnInitialize keeps these collaborators instead of replacing them with
// Core's.
ActivityService::ActivityService(Collaborators collaborators)
    : useCore_(false), collaborators_(collaborators) {}

// The weak pointer is tested when the continuation runs, not when it is made, and before the step
// can touch the service. An empty step is allowed and does nothing.
ActivityService::Continuation ActivityService::Guarded(Continuation step) {
    return [self = std::weak_ptr<const bool>(lifetime_), step = std::move(step)] {
        if (!self.expired() && step)
            step();
    };
}

// Capturing the bare this is fine here, because the wrapping overload checks the lifetime before
// it calls the lambda.
ActivityService::Continuation ActivityService::Guarded(void (ActivityService::*step)()) {
    return Guarded([this, step] { (this->*step)(); });
}

// --- Start and stop -----------------------------------------------------------------------------

void ActivityService::OnInitialize(std::function<void(bool)> callback) {
    config_ = Velmora::Config::ConfigTools::LoadConfig()->GetDeserializedPropertyTree<ActivityConfig>(
        ActivityConfig::ConfigKey);
    // Without the node in the document the defaults apply, so the state key is "activity".
    if (config_ == nullptr)
        config_ = std::make_shared<ActivityConfig>();
    if (useCore_)
        collaborators_ = {Core::States(), Core::UI(), Core::Plugins()};
    // A restart begins with nobody inside, whatever the count was at the last stop.
    entered_.Value(0);
    if (auto* states = collaborators_.states) {
        subscriptions_.emplace_back(
            states->ActiveStateChanged().Add([this](const std::shared_ptr<States::IState>& previous,
                                                    const std::shared_ptr<States::IState>& current) {
                StatesOnActiveStateChanged(previous, current);
            }));
        subscriptions_.emplace_back(states->StartSucceeded().Add([this] { StatesOnStartSucceeded(); }));
        subscriptions_.emplace_back(states->StartFailed().Add([this] { StatesOnStartFailed(); }));
    }
    if (auto* plugins = collaborators_.plugins) {
        subscriptions_.emplace_back(plugins->System().DisableAllTouches().Add([this] { Enter(); }));
        subscriptions_.emplace_back(plugins->System().EnableAllTouches().Add([this] { Exit(); }));
    }
    callback(true);
}

void ActivityService::OnDeinitialize(std::function<void()> callback) {
    // The handlers capture this without a lifetime check, so their connections are dropped before
    // the stop is reported.
    subscriptions_.clear();
    activityStateExit_.Disconnect();
    callback();
}

// --- Entering -----------------------------------------------------------------------------------

void ActivityService::Enter(bool withTransition, std::function<void(bool)> callback) {
    Log::Info("Activity Enter");
    // Stored because the window may be shown only after a state switch; the hide after an
    // interruption uses it as well. A nested Enter overwrites it.
    enterWithTransition_ = withTransition;
    // Raised before any waiting, so IsEntered is already true while the entry is still pending.
    entered_.Raise();
    if (isAwaitingStateTransitionDuringExit_) {
        // The pending exit is overtaken: the activity stays as it is.
        isAwaitingStateTransitionDuringExit_ = false;
        // isEntering_ is left alone, so an entry still under way goes on and shows its window once
        // the state is active.
        CallExitCallback(false);
        if (callback)
            callback(true);
        return;
    }
    // The first Enter makes the count 1 and does the work. A second one makes it 2 and only joins:
    // it shares the first one's result if that is still pending, otherwise it gets true at once.
    if (entered_.Value() >= 2) {
        Log::InfoFormat("Activity was already entered. Raising entered state to '{0}'", entered_.Value());
        if (isEntering_)
            enterCallback_.push_back(std::move(callback));
        else if (callback)
            callback(true);
        return;
    }
    // The flag and the callback are set before the attempt starts, since FinishEntering can run
    // inside this very call, for example when the state machine is shutting down.
    isEntering_ = true;
    enterCallback_.push_back(std::move(callback));
    if (collaborators_.states != nullptr)
        EnterActivityState();
    else
        ShowActivityWindow(Guarded([this] { FinishEntering(true); }),
                           Guarded(&ActivityService::HandleCanceledActivityWindowShow));
}

// Each wait only sets its flag and returns; the matching state machine handler continues from
// there. It may run twice for one entry, first before the startup and again after it.
void ActivityService::EnterActivityState() {
    States::IStateService& states = *collaborators_.states;
    if (states.IsShuttingDown()) {
        Log::Warning("Activity attempting to enter activity state while state machine is shutting down. This "
                     "is a prohibited action.");
        FinishEntering(false);
        return;
    }
    if (!states.IsStarted()) {
        Log::Info("Activity awaiting for state machine startup.");
        isAwaitingStateMachineStartup_ = true;
        return;
    }
    if (states.IsSwitchingStates()) {
        Log::Info("Activity awaiting for end of state transition.");
        isAwaitingStateTransition_ = true;
        return;
    }
    EnterState();
}

void ActivityService::EnterState() {
    const std::string& key = config_->activityStateKey;
    if (key.empty()) {
        Log::Error("Activity State in activity config is not configured. Check ActivityConfig.");
        FinishEntering(false);
        return;
    }
    Log::InfoFormat("Enter ActivityState '{0}'", key);
    // Success is not read here. It arrives through StatesOnActiveStateChanged, which needs
    // isEntering_ to recognise it.
    collaborators_.states->EnterState(key);
}

void ActivityService::StatesOnStartSucceeded() {
    if (!std::exchange(isAwaitingStateMachineStartup_, false))
        return;
    // Goes through all the checks again instead of straight to EnterState, because a switch may
    // already be running after the startup.
    EnterActivityState();
}

void ActivityService::StatesOnStartFailed() {
    // The state machine will not come up: the waiting entry ends instead of waiting for ever.
    if (std::exchange(isAwaitingStateMachineStartup_, false))
        FinishEntering(false);
}

void ActivityService::StatesOnActiveStateChanged(const std::shared_ptr<States::IState>& previous,
                                                 const std::shared_ptr<States::IState>& current) {
    // Returning before any flag is cleared keeps a pending wait alive for the event that comes
    // when the switch has ended.
    if (collaborators_.states->IsSwitchingStates() || Core::IsDeinitializing())
        return;
    const bool isActivityState = current != nullptr && current->Id() == config_->activityStateKey;
    if (isAwaitingStateTransition_) {
        isAwaitingStateTransition_ = false;
        if (std::exchange(wasActivityStateAborted_, false)) {
            // Resumed: the window comes back once the state is active again.
            HideActivityWindow(enterWithTransition_, {}, {});
            // Without this the renewed activation would fail the isEntering_ test below and the
            // window would stay hidden. Example: another state replaces the activity state; its
            // activation leads here and to EnterState, and the next activation shows the window.
            isEntering_ = true;
        }
        EnterState();
        return;
    }
    if (isEntering_ && isActivityState) {
        Log::InfoFormat("ActivityState became active over '{0}'", IdOf(previous));
        OnActivityStateBecameActive(current);
        return;
    }
    // If the switch ends in the activity state during an entry, the branch above takes it and
    // OnActivityStateBecameActive handles the pending exit.
    if (isAwaitingStateTransitionDuringExit_ && !isActivityState) {
        // The switch the exit waited for has ended somewhere else: leave now.
        isAwaitingStateTransitionDuringExit_ = false;
        HideActivityAndExitState(lastExitStateWithTransition_);
    }
}

void ActivityService::OnActivityStateBecameActive(const std::shared_ptr<States::IState>& state) {
    if (entered_.IsUnlocked() && !isAwaitingStateTransitionDuringExit_)
        Log::Warning("Activity State became active without use of Core.Activity service. This is not "
                     "recommended.Use 'Core.Activity.Enter' instead of manipulating ActivityState yourself.");
    activityState_ = state;
    activityStateExit_ = state->Exited().Add([this](States::IState&) { ActivityStateExited(); });
    // Exit came while the switch into the activity state was running. The enter callers get false,
    // and the state just reached is left again without showing the window.
    if (std::exchange(isAwaitingStateTransitionDuringExit_, false)) {
        FinishEntering(false);
        HideActivityAndExitState(lastExitStateWithTransition_);
        return;
    }
    ShowActivityWindow(Guarded([this] { FinishEntering(true); }),
                       Guarded(&ActivityService::HandleCanceledActivityWindowShow));
}

void ActivityService::ActivityStateExited() {
    activityState_.reset();
    activityStateExit_.Disconnect();
    // With nobody inside there is nothing to resume.
    if (entered_.IsUnlocked())
        return;
    Log::Info("ActivityState exited. It will be resumed once next state is loaded.");
    // The two flags work together: the waiting flag makes the next settled state call EnterState,
    // and this one makes that pass set isEntering_ again.
    wasActivityStateAborted_ = true;
    isAwaitingStateTransition_ = true;
    HideActivityWindow(enterWithTransition_, {}, {});
}

void ActivityService::HandleCanceledActivityWindowShow() {
    // Exit releases the counter before it hides the window, so a show canceled by the last Exit
    // arrives here unlocked and is not logged as an error.
    if (entered_.IsLocked())
        Log::Error(
            "Something is interfering with ActivityWindow while Activity is using it. This should never "
            "happen!");
    FinishEntering(false);
}

void ActivityService::FinishEntering(bool result) {
    // Cleared before the callbacks run, so a nested Enter made from one of them is answered at
    // once instead of being queued for a result that has already been given.
    isEntering_ = false;
    Log::InfoFormat("Activity finish entering with result '{0}'", result);
    CallAll(enterCallback_, result);
}

// --- Leaving ------------------------------------------------------------------------------------

void ActivityService::Exit(bool withTransition, std::function<void(bool)> callback) {
    Log::Info("Activity Exit");
    exitCallback_.push_back(std::move(callback));
    if (entered_.IsUnlocked()) {
        // Answered before the throw, which would otherwise skip the callback. The counter is not
        // lowered.
        CallExitCallback(false);
        Exceptions::Throw(InvalidOperationException("Trying to exit Activity when it was not entered"));
        return;
    }
    entered_.Release();
    // After Enter, Enter, Exit the count is 1 and this callback stays in the list; the next Exit
    // brings it to 0 and the final answer goes to both.
    if (entered_.IsLocked()) {
        Log::InfoFormat("Activity entered state released. Current entered state is '{0}'", entered_.Value());
        return;
    }
    lastExitStateWithTransition_ = withTransition;
    // The entry, or the resumption, is still waiting to ask for the activity state, so dropping
    // the flags is enough and no state has to be left.
    if (isAwaitingStateMachineStartup_ || isAwaitingStateTransition_) {
        Log::Info(std::exchange(isAwaitingStateMachineStartup_, false)
                      ? "Exit Activity during state during state machine startup wait"
                      : "Exit Activity during state transition wait");
        isAwaitingStateTransition_ = false;
        wasActivityStateAborted_ = false;
        // While a finished entry waits to be resumed, isEntering_ is false and its callers already
        // have their answer.
        if (isEntering_)
            FinishEntering(false);
        CallExitCallback(true);
        return;
    }
    // The running switch may be the one into the activity state, which cannot be left before it is
    // active. StatesOnActiveStateChanged picks the exit up.
    if (activityState_ == nullptr && collaborators_.states != nullptr &&
        collaborators_.states->IsSwitchingStates()) {
        isAwaitingStateTransitionDuringExit_ = true;
        return;
    }
    HideActivityAndExitState(withTransition);
}

void ActivityService::HideActivityAndExitState(bool withTransition) {
    // The state is left only after the window has answered, so the window is gone before the state
    // is.
    HideActivityWindow(withTransition, Guarded([this] {
                           Log::InfoFormat("Hide Activity Window Success. Leaving ActivityState '{0}'",
                                           config_->activityStateKey);
                           LeaveActivityState();
                           CallExitCallback(true);
                       }),
                       Guarded([this] {
                           Log::Info("Hide Activity Window Fail.");
                           // A new Enter may have locked the counter during the hide; the activity
                           // state must then stay.
                           if (entered_.IsUnlocked() && collaborators_.states != nullptr) {
                               Log::Info("Leaving ActivityState on exit cancel");
                               LeaveActivityState();
                           }
                           CallExitCallback(false);
                       }));
}

void ActivityService::LeaveActivityState() {
    // Forgotten first, so that the state's exit event finds nothing left to resume.
    const auto state = std::exchange(activityState_, nullptr);
    activityStateExit_.Disconnect();
    // The state is null when the activity state was not reached or is already gone, as after a
    // switch that ended elsewhere; the exit then succeeds without a call.
    if (state != nullptr && collaborators_.states != nullptr)
        collaborators_.states->ExitState(*state);
}

void ActivityService::CallExitCallback(bool result) {
    Log::InfoFormat("Activity call exit callback with result '{0}'", result);
    CallAll(exitCallback_, result);
}

// --- The activity window ------------------------------------------------------------------------

void ActivityService::ShowActivityWindow(Continuation onSuccess, Continuation onFailure) {
    UI::IActivityWindow* window =
        collaborators_.ui != nullptr ? collaborators_.ui->GetActivityWindow() : nullptr;
    if (window == nullptr) {
        Log::Info("Activity cannot show ActivityWindow. Reporting successful show anyways.");
        // Called without a test, so callers must pass a non-empty onSuccess; HideActivityWindow
        // accepts empty ones.
        onSuccess();
        return;
    }
    Log::Info("Activity show ActivityWindow");
    window->Show(enterWithTransition_, std::move(onSuccess), std::move(onFailure));
}

void ActivityService::HideActivityWindow(bool withTransition, Continuation onSuccess,
                                         Continuation onFailure) {
    const auto call = [](const Continuation& step) {
        if (step)
            step();
    };
    UI::IActivityWindow* window =
        collaborators_.ui != nullptr ? collaborators_.ui->GetActivityWindow() : nullptr;
    if (window == nullptr) {
        Log::Info("Activity cannot hide ActivityWindow. Reporting successful hide anyways.");
        call(onSuccess);
        return;
    }
    Log::Info("Activity hide ActivityWindow");
    // Wrapped because the interruption paths pass empty continuations, and calling an empty
    // std::function throws.
    window->Hide(
        withTransition, [onSuccess, call] { call(onSuccess); }, [onFailure, call] { call(onFailure); });
}

} // namespace Velmora
