#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Runtime {

// Cancels the waits that were started with it; copies share one state. A source, once cancelled,
// stays cancelled: a new wait needs a new source.
class CancellationSource {
public:
    CancellationSource() : cancelled_(std::make_shared<bool>(false)) {}

    void Cancel() const { *cancelled_ = true; }
    [[nodiscard]] bool IsCancellationRequested() const { return *cancelled_; }

private:
    friend class Delay;
    std::shared_ptr<bool> cancelled_;
};

// Waits of whole milliseconds of real time (virtual in headless runs) that continue on the main
// thread. The frame loop resumes them once per frame, after the routines of the Update step; a
// wait of zero milliseconds completes inside `Start`, the way an already finished task continues
// at once. Every wait completes exactly once: `cancelled` is true when its source was cancelled
// first, and then it completes at the next resume instead of its due time. Main thread only.
class Delay {
public:
    using Completion = std::function<void(bool cancelled)>;

    // Negative durations wait zero milliseconds.
    static void Start(std::int64_t milliseconds, const CancellationSource& cancellation,
                      Completion completion);

    // Loop: completes every wait that is due or cancelled, in start order. Waits started by a
    // completion are looked at on the next resume.
    static void ResumeDue();
    [[nodiscard]] static std::size_t PendingCount();
    // Drops every pending wait without completing it (a fresh run starts from there).
    static void Reset();
};

} // namespace Runtime
