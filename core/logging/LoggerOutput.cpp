/*
 * Provides the two outputs a configuration can name, the engine log and the standard output. A
 * static Type pairs each class with its name and a Create function, which Logger calls when no
 * active entry already holds an output of that type. In both classes the overload with a context
 * drops it and forwards to the plain one.
 */
#include "core/logging/LoggerOutput.h"

#include "runtime/base/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace Velmora::FilteredLogger::Output {
namespace {

template <typename T> std::shared_ptr<ILoggerOutput> Create() {
    return std::make_shared<T>();
}

} // namespace

// BuildFilterSettings has this string as its default outputType, so the two must change together.
const LoggerOutputType EngineOutput::Type{"Velmora.FilteredLogger.Output.EngineOutput",
                                          &Create<EngineOutput>};
const LoggerOutputType ConsoleOutput::Type{"Velmora.FilteredLogger.Output.ConsoleOutput",
                                           &Create<ConsoleOutput>};

void EngineOutput::Log(std::string_view message, Priority priority, Severity severity, const LogContext&) {
    // The runtime's log has no object to tie a message to, so both forms write the same line.
    Log(message, priority, severity);
}

void EngineOutput::Log(std::string_view message, Priority, Severity severity) {
    // Matches single flags: Info | Error is 5 and passes a filter of 4, yet ends in default.
    switch (severity) {
    case Severity::Error:
        Runtime::WriteLog(Runtime::LogLevel::Error, message);
        break;
    case Severity::Warning:
        Runtime::WriteLog(Runtime::LogLevel::Warning, message);
        break;
    case Severity::Info:
        Runtime::WriteLog(Runtime::LogLevel::Info, message);
        break;
    default:
        break;
    }
}

void ConsoleOutput::Log(std::string_view message, Priority priority, Severity severity, const LogContext&) {
    Log(message, priority, severity);
}

void ConsoleOutput::Log(std::string_view message, Priority, Severity severity) {
    if (severity != Severity::Info && severity != Severity::Warning && severity != Severity::Error)
        return;
    // Whole lines, so that messages from worker threads never interleave.
    static std::mutex mutex;
    // Built before the lock, so other threads wait only for the write. The mutex is static and
    // therefore shared by every ConsoleOutput.
    std::string line;
    line.reserve(message.size() + 1);
    line.append(message).push_back('\n');
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace Velmora::FilteredLogger::Output
