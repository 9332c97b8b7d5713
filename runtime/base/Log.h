#pragma once

#include <string_view>

namespace Runtime {

enum class LogLevel : int { Info = 1, Warning = 2, Error = 4 };

// The engine's log: one line per message on stderr, written whole under a lock so that lines from
// worker threads never interleave. A sink can be installed to capture lines (tests).
void WriteLog(LogLevel level, std::string_view message);

// Messages below `minimum` are dropped (sink included); a minimum above Error drops all.
void SetMinimumLogLevel(int minimum);

using LogSink = void (*)(LogLevel level, std::string_view message, void* context);
void SetLogSink(LogSink sink, void* context);

} // namespace Runtime
