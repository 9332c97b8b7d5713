#pragma once

#include "core/facade/IBehaviourHostService.h"
#include "core/host/HostBehaviour.h"
#include "core/services/CoreService.h"
#include "runtime/objects/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace Velmora::Engine {

// The default behaviour host: one hidden "BehaviourHost" object kept across scene loads, created
// by Initialize and destroyed by Deinitialize, carrying the HostBehaviour whose events this service
// publishes. Routines and delayed calls run on that object, so they all end with it.
//
// Delayed calls sum frame times from the frame of the call (scaled for InvokeAfter, unscaled for
// InvokeAfterRealtime) and run on the first frame after the sum reaches the delay. A delay of zero
// or less runs on the next frame, whatever the time scale.
class BehaviourHostService final : public CoreService, public IBehaviourHostService {
public:
    static constexpr const char* HostObjectName = "BehaviourHost";

    BehaviourHostService();
    ~BehaviourHostService() override;
    BehaviourHostService(const BehaviourHostService&) = delete;
    BehaviourHostService& operator=(const BehaviourHostService&) = delete;

    [[nodiscard]] Event<>& FrameUpdate() override { return events_->FrameUpdateEvent; }
    [[nodiscard]] Event<>& LateFrameUpdate() override { return events_->LateFrameUpdateEvent; }
    [[nodiscard]] Event<bool>& ApplicationPause() override { return events_->ApplicationPauseEvent; }
    [[nodiscard]] Event<bool>& ApplicationFocus() override { return events_->ApplicationFocusEvent; }
    [[nodiscard]] Event<>& ApplicationQuit() override { return events_->ApplicationQuitEvent; }
    [[nodiscard]] Event<>& Disable() override { return events_->DisableEvent; }

    InvokeHandle InvokeAfterRealtime(std::function<void()> callback, float seconds) override;
    InvokeHandle InvokeAfter(std::function<void()> callback, float seconds) override;
    void CancelInvokeAfter(InvokeHandle handle) override;

    Runtime::RoutineHandle StartRoutine(Runtime::Routine routine) override;
    Runtime::RoutineHandle StartRoutine(Runtime::Routine routine,
                                        std::function<void(Runtime::RoutineHandle)> callback) override;
    void StopRoutine(Runtime::RoutineHandle routine) override;

    // The host component; null before Initialize and once its object is gone.
    [[nodiscard]] HostBehaviour* Behaviour() const;

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    InvokeHandle Invoke(std::function<void()> callback, float seconds, bool realtime);

    std::shared_ptr<HostEvents> events_;
    Runtime::Ref<HostBehaviour> behaviour_;
    // Pending delayed call -> its waiting routine's wrapper.
    std::map<std::uint64_t, Runtime::RoutineHandle> invokeAfterCallbackMap_;
    std::uint64_t nextInvokeId_ = 1;
    // Lets routines that outlive the service (stopped late) see that it is gone.
    std::shared_ptr<BehaviourHostService*> self_;
};

} // namespace Velmora::Engine
