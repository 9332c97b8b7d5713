#include "runtime/base/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace Runtime {
namespace {

// Guards the sink and stderr so that each line is written whole.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
std::atomic<int> minimumLevel{0};
LogSink sink = nullptr;
void* sinkContext = nullptr;

} // namespace

void WriteLog(LogLevel level, std::string_view message) {
    if (static_cast<int>(level) < minimumLevel.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(LogMutex());
    if (sink != nullptr) {
        sink(level, message, sinkContext);
        return;
    }
    // Two writes under the lock are still one whole line; no copy of the message is made.
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

void SetMinimumLogLevel(int minimum) {
    minimumLevel.store(minimum, std::memory_order_relaxed);
}

void SetLogSink(LogSink newSink, void* context) {
    std::lock_guard lock(LogMutex());
    sink = newSink;
    sinkContext = context;
}

} // namespace Runtime
