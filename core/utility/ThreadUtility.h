#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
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

    // A queued callback, as its poster holds it to take it back.
    class AwaitingCallback {
    public:
        AwaitingCallback() = default;

    private:
        friend class ThreadUtility;
        // 0 waiting, 1 taken by the pump, 2 removed: whichever of the two moves it first wins.
        std::shared_ptr<std::atomic<int>> state_;
    };

    static void ExecuteOnMainThread(Callback callback);
    // Appends to the queue from any thread, also from the main thread.
    static AwaitingCallback AddAwaitingCallback(Callback callback);
    // Takes a queued callback back, from any thread: true when it had not started and now never
    // runs; false when it already ran, is running or was removed before.
    static bool RemoveAwaitingCallback(const AwaitingCallback& callback);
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
