#pragma once

#include <functional>
#include <future>
#include <string>
#include <thread>

namespace Velmora::Utility {

// The one way back to the main thread: ExecuteOnMainThread runs a callback at once on the main
// thread and otherwise queues it for the next pump (the behaviour host pumps once per frame).
// Posting is lock-free from any thread; the pump runs on the main thread only.
class ThreadUtility {
public:
    using Callback = std::function<void()>;

    // Records the calling thread as the main thread; run once at start, on the main thread.
    static void SetMainThreadId();
    [[nodiscard]] static bool IsMainThread();

    static void ExecuteOnMainThread(Callback callback);
    // Appends to the queue from any thread, also from the main thread.
    static void AddAwaitingCallback(Callback callback);
    // Runs every callback queued before this call, in posting order. A callback that throws is
    // logged and the rest of the batch still runs; callbacks posted meanwhile wait for the next pump.
    static void InvokeAwaitingCallbacks();

    // Starts the target on a new thread named `name`, logs its start and result, then calls
    // `callback` on that worker thread. The caller joins or detaches the returned thread.
    [[nodiscard]] static std::thread RunMethodInThread(std::string name, Callback targetMethod,
                                                       Callback callback = {});
    // The same for a target that starts an operation and returns its completion; the thread waits
    // for it. An operation abandoned before it completes counts as cancelled.
    [[nodiscard]] static std::thread RunMethodInThreadAsync(std::string name,
                                                            std::function<std::future<void>()> targetMethod,
                                                            Callback callback = {});
};

} // namespace Velmora::Utility
