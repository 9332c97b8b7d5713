/*
 * Writes and reads the forms of the binary stream whose size depends on their value: numbers,
 * counts and texts. The writer refuses sizes above the Int32 maximum before it appends anything.
 * The reader checks each size before using it and throws SerializationException when the bytes do
 * not fit the form.
 */
#include "core/serialization/BinaryEncoding.h"

#include "core/serialization/SerializationException.h"
#include "core/text/Format.h"

#include <limits>

namespace Velmora::Serialization {

void ByteWriter::Number(std::size_t count) {
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw OverflowException();
    Number(static_cast<std::int32_t>(count));
}

void ByteWriter::String(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw OverflowException();
    auto length = static_cast<std::uint32_t>(text.size());
    // Seven bits per byte, lowest first, with 0x80 meaning that more follow: length 300 becomes
    // 0xAC, 0x02.
    while (length >= 0x80) {
        Byte(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    Byte(static_cast<std::uint8_t>(length));
    Bytes(text.data(), text.size());
}

void ByteWriter::OptionalText(std::string_view text) {
    if (text.empty()) {
        Byte(0);
        return;
    }
    Byte(1);
    String(text);
}

void ByteReader::Need(std::size_t size) const {
    // Compared with the bytes left, not added to the position, so a huge size cannot wrap around.
    if (size > Remaining())
        throw SerializationException("Unable to read beyond the end of the stream.");
}

std::int32_t ByteReader::Number() {
    switch (const std::uint8_t size = Byte()) {
    case 0:
        return 0;
    // The one-byte form is unsigned, 0 to 255; a negative number such as -1 takes the signed
    // two-byte form.
    case 1:
        return Byte();
    case 2:
        return Fixed<std::int16_t>();
    case 4:
        return Fixed<std::int32_t>();
    default:
        throw SerializationException(Format("Invalid number size {0} in the stream.", int{size}));
    }
}

std::size_t ByteReader::Count(std::size_t minimumBytes) {
    const std::int32_t count = Number();
    if (count < 0)
        throw SerializationException(Format("Invalid count {0} in the stream.", count));
    // Dividing avoids overflow and lets callers reserve `count` entries without trusting the
    // stream beyond its own length. `minimumBytes` must not be zero.
    if (static_cast<std::size_t>(count) > Remaining() / minimumBytes)
        throw SerializationException("Unable to read beyond the end of the stream.");
    return static_cast<std::size_t>(count);
}

std::string_view ByteReader::String() {
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        if (shift > 28)
            throw SerializationException("Too many bytes in what should have been a 7 bit encoded Int32.");
        const std::uint8_t part = Byte();
        // The fifth byte supplies bits 28 to 31, so its upper half, continuation bit included,
        // must be clear.
        if (shift == 28 && (part & 0xF0) != 0)
            throw SerializationException("Too many bytes in what should have been a 7 bit encoded Int32.");
        length |= static_cast<std::uint32_t>(part & 0x7F) << shift;
        if ((part & 0x80) == 0)
            break;
    }
    if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        throw SerializationException("Invalid string length in the stream.");
    // The view points into the reader's input and is valid only as long as those bytes are.
    const auto bytes = Bytes(length);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view ByteReader::OptionalText() {
    switch (const std::uint8_t present = Byte()) {
    case 0:
        return {};
    case 1:
        return String();
    default:
        throw SerializationException(Format("Invalid text marker {0} in the stream.", int{present}));
    }
}

} // namespace Velmora::Serialization
