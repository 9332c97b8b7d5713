#pragma once

#include <string_view>

namespace Runtime {

// Names the calling thread for debuggers and profilers (the system keeps at most 15 bytes).
void SetCurrentThreadName(std::string_view name);

} // namespace Runtime
