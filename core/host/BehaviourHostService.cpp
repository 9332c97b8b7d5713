#include "core/host/BehaviourHostService.h"

#include "core/logging/Log.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/objects/World.h"
#include "runtime/time/Time.h"

namespace Velmora::Engine {
namespace {

// Runs `routine` as a part of itself, so that stopping the wrapper stops both, then `done`.
Runtime::Routine HostRoutine(Runtime::Routine routine, std::function<void()> done) {
    co_await std::move(routine);
    done();
}

// Ends on the first frame after the summed frame times, counted from the frame it starts in,
// reach `seconds`. Without a positive delay there is nothing to sum: it ends on the next frame
// (so a zero delay completes even while game time stands still).
Runtime::Routine WaitForSecondsInternal(float seconds, bool realtime) {
    if (!(seconds > 0.0f)) {
        co_await Runtime::NextFrame{};
        co_return;
    }
    const auto frameTime = [realtime] {
        return static_cast<double>(realtime ? Runtime::Time::unscaledDeltaTime()
                                            : Runtime::Time::deltaTime());
    };
    double progress = frameTime() / seconds;
    co_await Runtime::NextFrame{};
    while (progress < 1.0) {
        progress += frameTime() / seconds;
        co_await Runtime::NextFrame{};
    }
}

} // namespace

BehaviourHostService::BehaviourHostService()
    : events_(std::make_shared<HostEvents>()), self_(std::make_shared<BehaviourHostService*>(this)) {
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
}

BehaviourHostService::~BehaviourHostService() {
    *self_ = nullptr;
}

HostBehaviour* BehaviourHostService::Behaviour() const {
    HostBehaviour* behaviour = behaviour_.Get();
    return behaviour != nullptr && !behaviour->IsDestroying() ? behaviour : nullptr;
}

void BehaviourHostService::OnInitialize() {
    Runtime::GameObject& host = Runtime::World::Current().CreateGameObject(HostObjectName);
    behaviour_ = &host.AddComponent<HostBehaviour>(events_);
    Runtime::DontDestroyOnLoad(host);
}

void BehaviourHostService::OnDeinitialize() {
    if (HostBehaviour* behaviour = Behaviour()) {
        behaviour->StopAllRoutines();
        invokeAfterCallbackMap_.clear();
        Runtime::Destroy(&behaviour->gameObject());
    }
    behaviour_ = nullptr;
}

Runtime::RoutineHandle BehaviourHostService::StartRoutine(Runtime::Routine routine) {
    HostBehaviour* behaviour = Behaviour();
    return behaviour != nullptr ? behaviour->StartRoutine(std::move(routine)) : Runtime::RoutineHandle{};
}

Runtime::RoutineHandle
BehaviourHostService::StartRoutine(Runtime::Routine routine,
                                   std::function<void(Runtime::RoutineHandle)> callback) {
    // The callback gets the handle Start returns; a routine that never waits ends inside Start,
    // before there is one, and its callback gets an empty handle.
    auto started = std::make_shared<Runtime::RoutineHandle>();
    *started = StartRoutine(HostRoutine(std::move(routine), [started, callback = std::move(callback)] {
        if (callback)
            callback(*started);
    }));
    return *started;
}

void BehaviourHostService::StopRoutine(Runtime::RoutineHandle routine) {
    if (HostBehaviour* behaviour = Behaviour(); behaviour != nullptr && routine)
        behaviour->StopRoutine(routine);
}

InvokeHandle BehaviourHostService::InvokeAfterRealtime(std::function<void()> callback, float seconds) {
    return Invoke(std::move(callback), seconds, true);
}

InvokeHandle BehaviourHostService::InvokeAfter(std::function<void()> callback, float seconds) {
    return Invoke(std::move(callback), seconds, false);
}

InvokeHandle BehaviourHostService::Invoke(std::function<void()> callback, float seconds, bool realtime) {
    if (!callback || Behaviour() == nullptr)
        return {};
    const InvokeHandle handle{nextInvokeId_++};
    const Runtime::RoutineHandle waiting =
        StartRoutine(WaitForSecondsInternal(seconds, realtime),
                     [self = self_, handle, callback = std::move(callback)](Runtime::RoutineHandle) {
                         if (*self != nullptr)
                             (*self)->invokeAfterCallbackMap_.erase(handle.id);
                         callback();
                     });
    if (!waiting)
        return {};
    invokeAfterCallbackMap_[handle.id] = waiting;
    return handle;
}

void BehaviourHostService::CancelInvokeAfter(InvokeHandle handle) {
    const auto found = invokeAfterCallbackMap_.find(handle.id);
    if (found == invokeAfterCallbackMap_.end()) {
        Log::Warning("Could not find delegate. Impossible to cancel invokation.");
        return;
    }
    const Runtime::RoutineHandle waiting = found->second;
    invokeAfterCallbackMap_.erase(found);
    StopRoutine(waiting);
}

} // namespace Velmora::Engine
