#include "runtime/base/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace Runtime {
namespace {

// Guards the sink and stderr so that each line is written whole.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
LogSink sink = nullptr;
void* sinkContext = nullptr;

} // namespace

void WriteLog(LogLevel level, std::string_view message) {
    std::lock_guard lock(LogMutex());
    if (sink != nullptr) {
        sink(level, message, sinkContext);
        return;
    }
    std::string line;
    line.reserve(message.size() + 1);
    line.append(message).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void SetLogSink(LogSink newSink, void* context) {
    std::lock_guard lock(LogMutex());
    sink = newSink;
    sinkContext = context;
}

} // namespace Runtime
