/*
 * Keeps waits in one shared list and completes them when the frame loop calls `ResumeDue`. `Start`
 * turns a duration into an absolute due time on the `Time` real-time source, and a resume compares
 * that with the current reading.
 */
#include "runtime/time/Delay.h"

#include "runtime/time/Time.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace Runtime {
namespace {

// Frame times are summed in floating point: 6 frames of 1/60 s must count as the 100 ms they are.
constexpr double kSummingSlack = 1e-7;

struct PendingWait {
    double dueRealtime;
    std::shared_ptr<bool> cancelled;
    Delay::Completion completion;
};

std::vector<PendingWait>& Pending() {
    static std::vector<PendingWait> pending;
    return pending;
}

void Complete(Delay::Completion& completion, bool cancelled) {
    if (completion)
        completion(cancelled);
}

} // namespace

void Delay::Start(std::int64_t milliseconds, const CancellationSource& cancellation, Completion completion) {
    if (cancellation.IsCancellationRequested()) {
        // The due time is irrelevant here: the set flag alone makes the next resume pick this
        // wait.
        Pending().push_back({0.0, cancellation.cancelled_, std::move(completion)});
        return;
    }
    if (milliseconds <= 0) {
        Complete(completion, false);
        return;
    }
    const double due = Time::realtimeSinceStartup() + static_cast<double>(milliseconds) / 1000.0;
    Pending().push_back({due, cancellation.cancelled_, std::move(completion)});
}

void Delay::ResumeDue() {
    auto& pending = Pending();
    if (pending.empty())
        return;
    const double now = Time::realtimeSinceStartup();
    const auto waiting = [now](const PendingWait& wait) {
        return !*wait.cancelled && wait.dueRealtime > now + kSummingSlack;
    };
    // The stable form keeps start order both among the waits that stay and among those completed
    // now.
    const auto split = std::stable_partition(pending.begin(), pending.end(), waiting);
    // Ready waits leave the shared list before any completion runs, because a completion may call
    // `Start` and grow that list.
    std::vector<PendingWait> ready(std::make_move_iterator(split), std::make_move_iterator(pending.end()));
    pending.erase(split, pending.end());
    for (auto& wait : ready)
        Complete(wait.completion, *wait.cancelled);
}

std::size_t Delay::PendingCount() {
    return Pending().size();
}

void Delay::Reset() {
    Pending().clear();
}

} // namespace Runtime
