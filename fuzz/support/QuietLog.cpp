// Linked into every fuzz program: libFuzzer calls this once before the first input. The framework
// logs every rejected input, which at fuzzing speed is gigabytes of stderr and hides the fuzzer's
// own report, so nothing is logged.
#include "runtime/base/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Runtime::SetMinimumLogLevel(static_cast<int>(Runtime::LogLevel::Error) + 1);
    Runtime::SetLogSink([](Runtime::LogLevel, std::string_view, void*) {}, nullptr);
    return 0;
}
