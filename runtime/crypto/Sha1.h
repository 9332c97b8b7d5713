#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace Runtime {

// The SHA-1 digest (FIPS 180-4) of some bytes. For keys of stored records only, never for trust.
[[nodiscard]] std::array<std::uint8_t, 20> Sha1(std::span<const std::uint8_t> bytes);

} // namespace Runtime
