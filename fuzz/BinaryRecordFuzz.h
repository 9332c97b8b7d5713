#pragma once

// The shared drive of the fuzz targets over stored binary records: any bytes, the stored form of
// a full record overwritten or cut by the input at an offset it names (so the search starts deep
// inside valid streams), and any text as Base64. What reads must write again, read again and give
// the same bytes a second time.
#include "core/diagnostics/CoreException.h"
#include "core/serialization/BinarySerializer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace FuzzSupport {

// Reads `bytes` as a T and checks the round trip; `same` compares the two reads (by value).
template <typename T>
void CheckBinaryRoundTrip(Velmora::Serialization::BinarySerializer& serializer, std::span<const std::uint8_t> bytes,
                          const std::function<bool(const T&, const T&)>& same = {}) {
    T first{};
    std::string error;
    if (!serializer.TryDeserialize(bytes, first, error))
        return;
    const std::vector<std::uint8_t> written = serializer.Serialize(first);
    T second{};
    if (!serializer.TryDeserialize(std::span<const std::uint8_t>(written), second, error))
        __builtin_trap();
    if (serializer.Serialize(second) != written)
        __builtin_trap();
    if (same && !same(first, second))
        __builtin_trap();
}

// The three readings of one input: as it is, spliced into `seed`, and decoded from Base64.
inline void DriveBinaryInput(const std::uint8_t* data, std::size_t size, const std::vector<std::uint8_t>& seed,
                             const std::function<void(std::span<const std::uint8_t>)>& check) {
    check(std::span<const std::uint8_t>(data, size));
    if (size >= 3 && !seed.empty()) {
        std::vector<std::uint8_t> edited = seed;
        const std::size_t at = ((std::size_t{data[1]} << 8) | data[2]) % edited.size();
        if (data[0] % 2 == 0) {
            edited.resize(std::max(edited.size(), at + size - 3));
            std::copy(data + 3, data + size, edited.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            edited.resize(at); // a cut stream, then the input
            edited.insert(edited.end(), data + 3, data + size);
        }
        check(edited);
    }
    try {
        check(Velmora::Serialization::BinarySerializer::FromBase64(
            std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const Velmora::CoreException&) {
    }
}

} // namespace FuzzSupport
