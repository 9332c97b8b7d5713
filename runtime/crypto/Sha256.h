#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace Runtime {

// The SHA-256 digest (FIPS 180-4) of some bytes.
[[nodiscard]] std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes);

} // namespace Runtime
