/*
 * Keeps the names of raised events next to the ids of the threads that raised them, so a test can
 * check order and threading afterwards. Callbacks on other threads append under one mutex while
 * the test thread polls for a name, and readers are handed copies, so a result stays stable even
 * if more events arrive.
 */
#pragma once

#include "core/utility/ThreadUtility.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Testing {

// The events a request raised, in order, with the threads they ran on.
class EventLog {
public:
    // Both pushes happen under one lock, so index i in Events() and in Threads() describes the
    // same event.
    void Add(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        threads_.push_back(std::this_thread::get_id());
    }
    [[nodiscard]] std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    [[nodiscard]] std::vector<std::thread::id> Threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    // Waits until `event` has been raised, pumping the main-thread queue meanwhile when asked.
    bool WaitFor(const std::string& event, bool pumpMainThread = false) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Callbacks are pumped before the lock is taken: one of them may call Add, which would
            // deadlock on this non-recursive mutex.
            if (pumpMainThread)
                Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
            {
                std::lock_guard lock(mutex_);
                if (std::find(events_.begin(), events_.end(), event) != events_.end())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<std::thread::id> threads_;
};

} // namespace Testing
