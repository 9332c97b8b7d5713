#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace Runtime {

// The MD5 digest (RFC 1321) of some bytes: for checksums and the configuration's fingerprints,
// never for security.
[[nodiscard]] std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> bytes);

} // namespace Runtime
