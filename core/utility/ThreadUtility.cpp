/*
 * Starts named worker threads and passes callbacks from any thread to the main one. Callers push
 * onto a shared stack, and InvokeAwaitingCallbacks empties it on whichever thread calls it, so the
 * main thread has to be the one calling it regularly. SetMainThreadId must run on the main thread
 * first; until then IsMainThread is false everywhere and ExecuteOnMainThread only queues. An
 * atomic state shared by node and handle settles whether a callback is run or removed.
 */
#include "core/utility/ThreadUtility.h"

#include "core/logging/Log.h"
#include "runtime/base/ThreadName.h"

#include <atomic>
#include <exception>
#include <memory>

namespace Velmora::Utility {
namespace {

std::atomic<std::thread::id> mainThreadId{};
std::atomic<bool> wasDispatched{false};

// The queue is a lock-free stack of nodes, newest first: posting pushes with a compare-and-swap,
// the pump takes the whole stack in one exchange and reverses it into posting order.
// A node posted through AddAwaitingCallback carries the state its poster can remove it by.
struct Node {
    ThreadUtility::Callback callback;
    Node* next = nullptr;
    // Null for callbacks queued by ExecuteOnMainThread, which therefore cannot be removed.
    std::shared_ptr<std::atomic<int>> state;
};
std::atomic<Node*> awaitingCallbacks{nullptr};

// A state leaves Waiting once, for either Taken or Removed, and does not change again.
constexpr int Waiting = 0;
constexpr int Taken = 1;
constexpr int Removed = 2;

void Push(ThreadUtility::Callback callback, std::shared_ptr<std::atomic<int>> state = nullptr) {
    auto* node =
        new Node{std::move(callback), awaitingCallbacks.load(std::memory_order_relaxed), std::move(state)};
    // A failed exchange writes the current head into node->next, so the retry is already linked
    // correctly. The release order pairs with the acquire in the pump, which then sees the node's
    // contents complete.
    while (!awaitingCallbacks.compare_exchange_weak(node->next, node, std::memory_order_release,
                                                    std::memory_order_relaxed)) {
    }
}

const Log::LogSite Site = Log::LogSite::Named("Velmora.Utility.ThreadUtility");

// Call this only inside a catch block: a bare throw with no exception being handled ends the
// program through std::terminate.
std::string DescribeCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// The thread owns everything it uses, since all arguments are moved into its lambda. hasTarget
// comes separately because run wraps the target and cannot itself be tested for emptiness. The
// caller must join or detach the returned thread before destroying it.
template <typename Run>
std::thread StartNamed(std::string name, bool hasTarget, Run run, ThreadUtility::Callback callback) {
    return std::thread([name = std::move(name), hasTarget, run = std::move(run),
                        callback = std::move(callback)] {
        Runtime::SetCurrentThreadName(name);
        if (!hasTarget) {
            Log::Error("Target method passed to the thread is null", Site);
            // Without a target the completion callback is not called either.
            return;
        }
        Log::InfoFormat({"[Thread / {0}] Started", Site}, name);
        std::string result = "Success";
        try {
            run();
        } catch (const std::future_error&) {
            // Any std::future_error counts as cancellation, such as the broken promise that get()
            // reports, and is not logged as an exception.
            result = "Async task cancelled.";
        } catch (...) {
            Log::ErrorFormat({"Exception while executing thread:\n{0}", Site}, DescribeCurrentException());
            result = "Unexpected error";
        }
        Log::InfoFormat({"[Thread / {0}] Result: {1}", Site}, name, result);
        // Runs on the worker thread after success, cancellation and failure alike. It is outside
        // the try block, so it must not throw.
        if (callback)
            callback();
    });
}

} // namespace

void ThreadUtility::SetMainThreadId() {
    mainThreadId.store(std::this_thread::get_id());
}

bool ThreadUtility::IsMainThread() {
    return mainThreadId.load() == std::this_thread::get_id();
}

void ThreadUtility::ExecuteOnMainThread(Callback callback) {
    if (!callback)
        return;
    if (!IsMainThread()) {
        Push(std::move(callback));
        return;
    }
    if (!wasDispatched.load())
        Log::Warning(
            "The main thread dispatcher method was never called. Make sure that the method "
            "ThreadUtility.InvokeAwaitingCallbacks is invoked, or that BehaviourHost service is installed "
            "for Engine.",
            Site);
    // On the main thread the callback runs at once, ahead of those still queued, and its
    // exceptions reach the caller.
    callback();
}

ThreadUtility::AwaitingCallback ThreadUtility::AddAwaitingCallback(Callback callback) {
    AwaitingCallback handle;
    // An empty callback queues nothing and leaves the handle without a state, for which
    // RemoveAwaitingCallback returns false.
    if (callback) {
        handle.state_ = std::make_shared<std::atomic<int>>(Waiting);
        Push(std::move(callback), handle.state_);
    }
    return handle;
}

bool ThreadUtility::RemoveAwaitingCallback(const AwaitingCallback& callback) {
    int expected = Waiting;
    // True only for the call that moves the state out of Waiting. The node stays in the queue
    // until the pump skips and frees it.
    return callback.state_ != nullptr && callback.state_->compare_exchange_strong(expected, Removed);
}

void ThreadUtility::InvokeAwaitingCallbacks() {
    wasDispatched.store(true);
    // Takes the whole batch at once, so callbacks queued while it runs wait for the next call.
    Node* taken = awaitingCallbacks.exchange(nullptr, std::memory_order_acquire);
    Node* ordered = nullptr;
    // Relinks the nodes one by one, turning C, B, A into A, B, C.
    while (taken != nullptr) {
        Node* next = taken->next;
        taken->next = ordered;
        ordered = taken;
        taken = next;
    }
    while (ordered != nullptr) {
        // Frees the node at the end of each pass, including the skipped ones; ordered has moved on
        // before that.
        const std::unique_ptr<Node> node(ordered);
        ordered = node->next;
        // Marking the node Taken before the call makes a removal attempted during the callback
        // return false.
        if (int expected = Waiting; node->state && !node->state->compare_exchange_strong(expected, Taken))
            continue; // removed by its poster
        try {
            node->callback();
        } catch (...) {
            // The exception is logged here so that the remaining callbacks still run.
            Log::ErrorFormat({"Exception while executing main thread callback:\n{0}", Site},
                             DescribeCurrentException());
        }
    }
}

std::thread ThreadUtility::RunMethodInThread(std::string name, Callback targetMethod, Callback callback) {
    // Must be read before the StartNamed call, whose arguments move targetMethod away.
    const bool hasTarget = static_cast<bool>(targetMethod);
    return StartNamed(
        std::move(name), hasTarget, [target = std::move(targetMethod)] { target(); }, std::move(callback));
}

std::thread ThreadUtility::RunMethodInThreadAsync(std::string name,
                                                  std::function<std::future<void>()> targetMethod,
                                                  Callback callback) {
    const bool hasTarget = static_cast<bool>(targetMethod);
    // get() blocks the worker until the future is ready and rethrows its exception into
    // StartNamed's handlers.
    return StartNamed(
        std::move(name), hasTarget, [target = std::move(targetMethod)] { target().get(); },
        std::move(callback));
}

} // namespace Velmora::Utility
