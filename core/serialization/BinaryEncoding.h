#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Velmora::Serialization {

// The primitive forms of the binary stream: little-endian fixed-width integers, "numbers" (a size
// byte 0, 1, 2 or 4 and the value in that size), and UTF-8 texts prefixed with their byte length
// as a base-128 varint.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void Byte(std::uint8_t value) { out_.push_back(value); }
    void Bytes(const void* data, std::size_t size) {
        if (size != 0)
            std::memcpy(Grow(size), data, size);
    }
    template <typename T> void Fixed(T value) {
        static_assert(std::is_integral_v<T>);
        StoreFixed(Grow(sizeof(T)), value);
    }
    void Number(std::int32_t value) {
        std::uint8_t bytes[MaxNumberSize];
        Bytes(bytes, StoreNumber(bytes, value));
    }
    void Number(std::size_t count);
    // Length-prefixed UTF-8.
    void String(std::string_view text);
    // 0 for an empty text, else 1 and the length-prefixed text.
    void OptionalText(std::string_view text);

    // The encoders behind the calls above, for callers that compose several forms into one append.
    static constexpr std::size_t MaxNumberSize = 5;
    // Stores the number at `at`; returns how many bytes it took.
    static std::size_t StoreNumber(std::uint8_t* at, std::int32_t value) {
        if (value == 0) {
            at[0] = 0;
            return 1;
        }
        if (value > 0 && value <= 255) {
            at[0] = 1;
            at[1] = static_cast<std::uint8_t>(value);
            return 2;
        }
        if (value >= -32768 && value <= 32767) {
            at[0] = 2;
            StoreFixed(at + 1, static_cast<std::int16_t>(value));
            return 3;
        }
        at[0] = 4;
        StoreFixed(at + 1, value);
        return 5;
    }
    template <typename T> static void StoreFixed(std::uint8_t* at, T value) {
        using U = std::make_unsigned_t<T>;
        auto bits = static_cast<U>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i, bits = static_cast<U>(bits >> 4 >> 4))
            at[i] = static_cast<std::uint8_t>(bits & 0xFF);
    }

private:
    // `count` more bytes at the end, to be filled.
    std::uint8_t* Grow(std::size_t count) {
        const std::size_t at = out_.size();
        out_.resize(at + count);
        return out_.data() + at;
    }

    std::vector<std::uint8_t>& out_;
};

// Reads the forms above, checking every length and count against the bytes left; a stream that
// ends early or holds an impossible size byte raises SerializationException.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] std::size_t Remaining() const { return bytes_.size() - position_; }
    [[nodiscard]] std::uint8_t Byte() {
        Need(1);
        return bytes_[position_++];
    }
    [[nodiscard]] std::span<const std::uint8_t> Bytes(std::size_t size) {
        Need(size);
        const auto bytes = bytes_.subspan(position_, size);
        position_ += size;
        return bytes;
    }
    template <typename T> [[nodiscard]] T Fixed() {
        static_assert(std::is_integral_v<T>);
        using U = std::make_unsigned_t<T>;
        Need(sizeof(T));
        U bits = 0;
        for (std::size_t i = sizeof(T); i-- > 0;)
            bits = static_cast<U>((bits << 4 << 4) | bytes_[position_ + i]);
        position_ += sizeof(T);
        return static_cast<T>(bits);
    }
    [[nodiscard]] std::int32_t Number();
    // A number used as a count of things that take at least `minimumBytes` each.
    [[nodiscard]] std::size_t Count(std::size_t minimumBytes);
    [[nodiscard]] std::string_view String();
    [[nodiscard]] std::string_view OptionalText();

private:
    void Need(std::size_t size) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

} // namespace Velmora::Serialization
