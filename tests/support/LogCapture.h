#pragma once

#include "runtime/base/Log.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Testing {

// Captures the engine log's lines while it lives (one capture at a time).
class LogCapture {
public:
    LogCapture() {
        Runtime::SetMinimumLogLevel(static_cast<int>(Runtime::LogLevel::Info));
        Runtime::SetLogSink(&Sink, this);
    }
    ~LogCapture() { Runtime::SetLogSink(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<std::pair<Runtime::LogLevel, std::string>>& Lines() const {
        return lines_;
    }
    // The lines' texts, in order.
    [[nodiscard]] std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& line : lines_)
            texts.push_back(line.second);
        return texts;
    }
    [[nodiscard]] bool Contains(std::string_view text) const { return Count(text) > 0; }
    // How many lines hold `text`.
    [[nodiscard]] std::size_t Count(std::string_view text) const {
        return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& line) {
            return line.second.find(text) != std::string::npos;
        }));
    }
    // The lines that hold `text`, in order.
    [[nodiscard]] std::vector<std::string> Matching(std::string_view text) const {
        std::vector<std::string> found;
        for (const auto& line : lines_)
            if (line.second.find(text) != std::string::npos)
                found.push_back(line.second);
        return found;
    }
    void Clear() { lines_.clear(); }

private:
    static void Sink(Runtime::LogLevel level, std::string_view message, void* self) {
        static_cast<LogCapture*>(self)->lines_.emplace_back(level, std::string(message));
    }
    std::vector<std::pair<Runtime::LogLevel, std::string>> lines_;
};

} // namespace Testing
