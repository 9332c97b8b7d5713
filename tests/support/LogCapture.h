#pragma once

#include "runtime/base/Log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Testing {

// Captures the engine log's lines while it lives (one capture at a time). Lines may come from
// other threads (network callbacks), so they are kept under a lock and read as copies.
class LogCapture {
public:
    LogCapture() {
        Runtime::SetMinimumLogLevel(static_cast<int>(Runtime::LogLevel::Info));
        Runtime::SetLogSink(&Sink, this);
    }
    ~LogCapture() { Runtime::SetLogSink(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<std::pair<Runtime::LogLevel, std::string>> Lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    // The lines' texts, in order.
    [[nodiscard]] std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& line : Lines())
            texts.push_back(line.second);
        return texts;
    }
    [[nodiscard]] bool Contains(std::string_view text) const { return Count(text) > 0; }
    // How many lines hold `text`.
    [[nodiscard]] std::size_t Count(std::string_view text) const {
        const auto lines = Lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.second.find(text) != std::string::npos;
        }));
    }
    // The lines that hold `text`, in order.
    [[nodiscard]] std::vector<std::string> Matching(std::string_view text) const {
        std::vector<std::string> found;
        for (const auto& line : Lines())
            if (line.second.find(text) != std::string::npos)
                found.push_back(line.second);
        return found;
    }
    void Clear() {
        const std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    static void Sink(Runtime::LogLevel level, std::string_view message, void* self) {
        auto* capture = static_cast<LogCapture*>(self);
        const std::lock_guard lock(capture->mutex_);
        capture->lines_.emplace_back(level, std::string(message));
    }
    mutable std::mutex mutex_;
    std::vector<std::pair<Runtime::LogLevel, std::string>> lines_;
};

} // namespace Testing
