#pragma once

#include "plugins/support/PluginScenario.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace NativePlugins {

// One value passed to or from a plug-in, as the logs show it. A secret (identifier, token, key)
// is kept whole in the in-memory record, which tests read, and redacted in the info log.
struct PluginValue {
    std::string text;
    bool secret = false;
};
[[nodiscard]] inline PluginValue Plain(std::string text) { return {std::move(text), false}; }
[[nodiscard]] inline PluginValue Secret(std::string text) { return {std::move(text), true}; }
[[nodiscard]] PluginValue Plain(bool value);
[[nodiscard]] PluginValue Plain(double value);
[[nodiscard]] PluginValue Plain(std::int64_t value);

struct PluginLogEntry {
    enum class Kind : int { Call = 0, Answer = 1 };
    Kind kind = Kind::Call;
    std::string className;
    // The method called, or the listener method an answer reaches.
    std::string methodName;
    // Answers only: the scripted outcome.
    std::string outcome;
    std::vector<PluginValue> values;
    std::uint64_t frame = 0;
};

// Where the real plug-in calls back: through an engine message on the main thread, or on a thread
// of its own (the listener then decides how to get back to the main thread).
enum class AnswerThread : int { Main = 0, Worker = 1 };

// The state every simulated plug-in shares: the scenario, each method's position in its answers,
// the call record, and the delivery of answers. Answers wait on the unscaled clock (the runtime's
// millisecond waits) and then run on the main thread or on the one plug-in worker thread. In a
// headless run the frame waits for a worker delivery to finish, so that the same scenario gives
// the same run; in a window the game goes on meanwhile. Main thread, except the record, which
// worker deliveries may append to (under `recordMutex_`).
class PluginSimulation {
public:
    [[nodiscard]] static PluginSimulation& Current();

    PluginSimulation();
    ~PluginSimulation();
    PluginSimulation(const PluginSimulation&) = delete;
    PluginSimulation& operator=(const PluginSimulation&) = delete;

    // Forgets the scenario's positions, the record and every pending answer, and stops the worker.
    void Reset();
    void SetScenario(PluginScenario scenario);
    [[nodiscard]] PluginScenario& Scenario() { return scenario_; }
    // Window runs use the answers' `windowDelay`, and do not wait for worker deliveries.
    void SetWindowed(bool windowed) { windowed_ = windowed; }
    [[nodiscard]] bool Windowed() const { return windowed_; }

    // The next answer of the method (the last one repeats), or none when the scenario scripts none.
    [[nodiscard]] std::optional<PluginAnswer> NextAnswer(std::string_view className, std::string_view methodName);

    void RecordCall(std::string_view className, std::string_view methodName, std::vector<PluginValue> arguments);
    void RecordAnswer(std::string_view className, std::string_view listenerMethod, std::string_view outcome,
                      std::vector<PluginValue> values);
    // A line "[sim] ..." of what a simulation did that is no call and no answer.
    static void Note(std::string_view className, std::string_view text);

    // Runs `deliver` once the answer's delay (for this kind of run) has passed, on that thread;
    // never when the answer has no delay. The delivery is dropped by `Reset`.
    void Deliver(const PluginAnswer& answer, AnswerThread thread, std::function<void()> deliver);
    // The same after `seconds` (or never, for none).
    void DeliverAfter(std::optional<double> seconds, AnswerThread thread, std::function<void()> deliver);

    [[nodiscard]] std::vector<PluginLogEntry> CallLog() const;
    // The entries of one class (and method, when given), in order.
    [[nodiscard]] std::vector<PluginLogEntry> CallLog(std::string_view className,
                                                      std::string_view methodName = {}) const;
    // How many calls (not answers) of that method the record holds.
    [[nodiscard]] std::size_t CallCount(std::string_view className, std::string_view methodName) const;
    void ClearCallLog();
    [[nodiscard]] std::size_t PendingDeliveries() const { return pending_; }

private:
    void Append(PluginLogEntry entry);
    void RunOnWorker(std::function<void()> deliver);
    void StopWorker();

    PluginScenario scenario_;
    std::map<std::string, std::size_t, std::less<>> positions_;
    bool windowed_ = false;
    std::uint64_t generation_ = 0; // deliveries of an earlier generation were dropped by Reset
    std::size_t pending_ = 0;

    std::atomic<std::uint64_t> deliveryFrame_{0};
    mutable std::mutex recordMutex_;
    std::vector<PluginLogEntry> record_;

    // The worker: one thread, one queue; `idle` tells a waiting frame when the queue has drained.
    std::mutex workerMutex_;
    std::condition_variable workerSignal_;
    std::deque<std::function<void()>> workerQueue_;
    bool workerBusy_ = false;
    bool stopWorker_ = false;
    std::thread worker_;
};

} // namespace NativePlugins
