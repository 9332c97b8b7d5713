#pragma once

namespace Bench {

// Heap allocations made through `operator new` so far in this program: every bench program
// replaces the global allocation functions with counting ones (AllocationCount.cpp).
[[nodiscard]] long long Allocations();

} // namespace Bench
