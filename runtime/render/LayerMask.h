/*
 * Tests one bit of a camera's mask; layers outside 0 to 31 are never visible.
 */
#pragma once

#include <cstdint>

namespace Runtime {

[[nodiscard]] inline bool LayerVisible(std::uint32_t cullingMask, int layer) {
    return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u;
}

} // namespace Runtime
