/*
 * Plays the plug-ins' side of a run: NextAnswer picks the scripted answer for a call, Deliver runs
 * the caller's function after the answer's delay, on the main thread or a worker, and calls and
 * answers are recorded. A generation number ties each waiting delivery to the run that started it,
 * so Reset can void it. The record is guarded by recordMutex_, the worker's queue and flags by
 * workerMutex_; the positions, pending count and generation are used without a lock.
 */
#include "plugins/support/PluginSimulation.h"

#include "core/diagnostics/Redaction.h"
#include "core/utility/ThreadUtility.h"
#include <charconv>
#include "runtime/base/Log.h"
#include "runtime/base/ThreadName.h"
#include "runtime/time/Delay.h"
#include "runtime/time/Time.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace NativePlugins {

namespace {

// Redacts secret values for the log line; the record kept by Append still holds their full text.
[[nodiscard]] std::string Shown(const std::vector<PluginValue>& values) {
    std::string text;
    for (const auto& value : values) {
        if (!text.empty())
            text += ", ";
        text += value.secret ? Velmora::Diagnostics::Redaction::Redact(value.text) : value.text;
    }
    return text;
}

} // namespace

PluginValue Plain(bool value) { return {value ? "True" : "False", false}; }
PluginValue Plain(std::int64_t value) { return {std::to_string(value), false}; }
PluginValue Plain(double value) {
    // to_chars writes the shortest text that reads back as the same double, such as 0.1, and needs
    // at most 24 characters.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {error == std::errc() ? std::string(buffer, end) : std::string("NaN"), false};
}

PluginSimulation& PluginSimulation::Current() {
    static PluginSimulation simulation;
    return simulation;
}

PluginSimulation::PluginSimulation() = default;

PluginSimulation::~PluginSimulation() { StopWorker(); }

// The worker is stopped first, so that no listener on it adds to the record after it is cleared.
// Raising generation_ voids deliveries still waiting on a delay. The scenario stays and starts
// again from its first answers.
void PluginSimulation::Reset() {
    StopWorker();
    positions_.clear();
    ++generation_;
    pending_ = 0;
    ClearCallLog();
}

void PluginSimulation::SetScenario(PluginScenario scenario) {
    scenario_ = std::move(scenario);
    positions_.clear();
}

std::optional<PluginAnswer> PluginSimulation::NextAnswer(std::string_view className, std::string_view methodName) {
    const auto* answers = scenario_.Answers(className, methodName);
    if (answers == nullptr || answers->empty())
        return std::nullopt;
    std::string key(className);
    key += '.';
    key += methodName;
    auto& position = positions_[key];
    // With two answers, calls one to four take index 0, 1, 1, 1. The check for an empty list above
    // matters, since size() - 1 would wrap round at 0.
    const auto& answer = (*answers)[std::min(position, answers->size() - 1)];
    ++position;
    return answer;
}

void PluginSimulation::RecordCall(std::string_view className, std::string_view methodName,
                                  std::vector<PluginValue> arguments) {
    Runtime::WriteLog(Runtime::LogLevel::Info, "[sim] " + std::string(className) + "." + std::string(methodName) +
                                                   "(" + Shown(arguments) + ")");
    Append({PluginLogEntry::Kind::Call, std::string(className), std::string(methodName), {}, std::move(arguments),
            0});
}

void PluginSimulation::RecordAnswer(std::string_view className, std::string_view listenerMethod,
                                    std::string_view outcome, std::vector<PluginValue> values) {
    Runtime::WriteLog(Runtime::LogLevel::Info, "[sim] " + std::string(className) + " -> " +
                                                   std::string(listenerMethod) + " " + std::string(outcome) +
                                                   (values.empty() ? "" : " (" + Shown(values) + ")"));
    Append({PluginLogEntry::Kind::Answer, std::string(className), std::string(listenerMethod), std::string(outcome),
            std::move(values), 0});
}

void PluginSimulation::Note(std::string_view className, std::string_view text) {
    Runtime::WriteLog(Runtime::LogLevel::Info, "[sim] " + std::string(className) + ": " + std::string(text));
}

void PluginSimulation::Append(PluginLogEntry entry) {
    // The frame counter belongs to the main thread; a worker delivery is stamped with the frame
    // that started it.
    entry.frame = Velmora::Utility::ThreadUtility::IsMainThread()
                      ? static_cast<std::uint64_t>(Runtime::Time::frameCount())
                      : deliveryFrame_.load(std::memory_order_relaxed);
    const std::scoped_lock lock(recordMutex_);
    record_.push_back(std::move(entry));
}

std::vector<PluginLogEntry> PluginSimulation::CallLog() const {
    const std::scoped_lock lock(recordMutex_);
    return record_;
}

// An empty method name selects the whole class. Calls and answers are both returned, unlike
// CallCount, which counts calls alone.
std::vector<PluginLogEntry> PluginSimulation::CallLog(std::string_view className, std::string_view methodName) const {
    const std::scoped_lock lock(recordMutex_);
    std::vector<PluginLogEntry> entries;
    for (const auto& entry : record_)
        if (entry.className == className && (methodName.empty() || entry.methodName == methodName))
            entries.push_back(entry);
    return entries;
}

std::size_t PluginSimulation::CallCount(std::string_view className, std::string_view methodName) const {
    const std::scoped_lock lock(recordMutex_);
    return static_cast<std::size_t>(std::count_if(record_.begin(), record_.end(), [&](const PluginLogEntry& entry) {
        return entry.kind == PluginLogEntry::Kind::Call && entry.className == className && entry.methodName == methodName;
    }));
}

void PluginSimulation::ClearCallLog() {
    const std::scoped_lock lock(recordMutex_);
    record_.clear();
}

void PluginSimulation::Deliver(const PluginAnswer& answer, AnswerThread thread, std::function<void()> deliver) {
    DeliverAfter(answer.DelayFor(windowed_), thread, std::move(deliver));
}

void PluginSimulation::DeliverAfter(std::optional<double> seconds, AnswerThread thread,
                                    std::function<void()> deliver) {
    // Without a delay the answer never comes, so it is not counted as pending either.
    if (!seconds || !deliver)
        return;
    ++pending_;
    // Rounded to the nearest millisecond: 0.5 s gives 500, 0.0004 s gives 0.
    const auto milliseconds = static_cast<std::int64_t>(std::llround(*seconds * 1000.0));
    const auto generation = generation_;
    Runtime::Delay::Start(milliseconds, {}, [this, generation, thread, deliver = std::move(deliver)](bool) {
        // Reset has set pending_ to 0 since, so a stale delivery must leave without lowering it.
        if (generation != generation_)
            return;
        // Lowered before the listener runs, so a worker delivery stops counting as pending when it
        // is queued, not when it is done.
        --pending_;
        if (thread == AnswerThread::Main)
            deliver();
        else {
            deliveryFrame_.store(static_cast<std::uint64_t>(Runtime::Time::frameCount()), std::memory_order_relaxed);
            RunOnWorker(deliver);
        }
    });
}

// Starts the thread on first use and again after StopWorker. Headless, the caller waits until the
// listener is done, so the delivery is over before the frame goes on; the listener must then not
// wait for the calling thread.
void PluginSimulation::RunOnWorker(std::function<void()> deliver) {
    std::unique_lock lock(workerMutex_);
    if (!worker_.joinable()) {
        stopWorker_ = false;
        worker_ = std::thread([this] {
            Runtime::SetCurrentThreadName("plugin-sim");
            std::unique_lock workerLock(workerMutex_);
            for (;;) {
                workerSignal_.wait(workerLock, [this] { return stopWorker_ || !workerQueue_.empty(); });
                // The wait ends with an empty queue only when stopWorker_ is set.
                if (workerQueue_.empty())
                    return;
                auto next = std::move(workerQueue_.front());
                workerQueue_.pop_front();
                // The queue is already empty while the last listener runs, so the waiting caller
                // needs this flag to tell running from done.
                workerBusy_ = true;
                // Released while the listener runs, so that other deliveries can be queued or a
                // stop asked for meanwhile.
                workerLock.unlock();
                // A listener is plug-in code: what it throws must not end the thread.
                try {
                    next();
                } catch (const std::exception& error) {
                    Runtime::WriteLog(Runtime::LogLevel::Error,
                                      std::string("[sim] a listener threw on the plug-in thread: ") + error.what());
                } catch (...) {
                    Runtime::WriteLog(Runtime::LogLevel::Error, "[sim] a listener threw on the plug-in thread");
                }
                workerLock.lock();
                workerBusy_ = false;
                workerSignal_.notify_all();
            }
        });
    }
    workerQueue_.push_back(std::move(deliver));
    workerSignal_.notify_all();
    if (!windowed_)
        workerSignal_.wait(lock, [this] { return workerQueue_.empty() && !workerBusy_; });
}

// Drops queued deliveries but lets a running listener finish, since join waits for it. The lock
// ends before the join, because the worker needs it to leave its loop.
void PluginSimulation::StopWorker() {
    {
        const std::scoped_lock lock(workerMutex_);
        stopWorker_ = true;
        workerQueue_.clear();
    }
    workerSignal_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

} // namespace NativePlugins
