/*
 * Stores one long text as numbered chunks in a dictionary and joins them again. PushData cuts the
 * text with ChunksUpto and hands the chunks to SetAllData; PullData puts the entries back in
 * numeric order. PullData joins every entry whatever its identifier, so a formatter holds one text
 * at a time.
 */
#include "data/formatters/StringContainerToDictionaryProviderFormatter.h"

#include "core/diagnostics/Exceptions.h"
#include "core/text/Format.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Velmora::Data {

namespace {

// UTF-16 units of the character a UTF-8 byte starts (0 for a continuation byte).
std::size_t UnitsOf(unsigned char byte) {
    // Lead bytes from 0xF0 start four-byte characters, which take a surrogate pair in UTF-16.
    if ((byte & 0xC0) == 0x80)
        return 0;
    return byte >= 0xF0 ? 2 : 1;
}

// The number after the last "_" of a chunk key; keys without one sort last, by key.
std::uint64_t ChunkNumber(std::string_view key) {
    const auto underscore = key.rfind('_');
    std::uint64_t number = 0;
    if (underscore == std::string_view::npos)
        return std::numeric_limits<std::uint64_t>::max();
    const std::string_view digits = key.substr(underscore + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Trailing characters, overflow and an empty number all count as having no number, so "k_12x"
    // sorts last.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::numeric_limits<std::uint64_t>::max();
    return number;
}

} // namespace

// The views point into `input`, which must outlive them. Cuts fall only between characters: with
// limit 3, two ASCII letters and a two-unit character make 4 units, so that character starts the
// next chunk.
std::vector<std::string_view>
StringContainerToDictionaryProviderFormatter::ChunksUpto(std::string_view input, std::size_t maxChunkLength) {
    std::vector<std::string_view> chunks;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t units = 0;
        std::size_t end = start;
        // ASCII (all of a Base64 text) is one unit a byte: eight bytes at a time while it lasts.
        while (end + 8 <= input.size() && units + 8 <= maxChunkLength) {
            std::uint64_t word = 0;
            std::memcpy(&word, input.data() + end, 8);
            // A set high bit in any of the eight bytes means non-ASCII text, which the byte loop
            // below counts.
            if ((word & 0x8080808080808080ULL) != 0)
                break;
            units += 8;
            end += 8;
        }
        while (end < input.size()) {
            const std::size_t next = UnitsOf(static_cast<unsigned char>(input[end]));
            if (next > 0 && units + next > maxChunkLength)
                break;
            units += next;
            ++end;
        }
        if (end == start) // a limit below one character: take it whole rather than loop
            end = start + 1;
        while (end < input.size() && UnitsOf(static_cast<unsigned char>(input[end])) == 0)
            ++end;
        chunks.push_back(input.substr(start, end - start));
        start = end;
    }
    return chunks;
}

void StringContainerToDictionaryProviderFormatter::PushData(const std::string* data,
                                                            std::string_view dataIdentifier) {
    if (data == nullptr) {
        Exceptions::Throw(ArgumentNullException("data"));
        return;
    }
    StringDictionary chunks;
    std::size_t index = 0;
    for (const std::string_view chunk : ChunksUpto(*data, MaxStringLength))
        chunks.emplace(Format(DataKeyFormat, dataIdentifier, index++), std::string(chunk));
    // Replacing the whole set matters when a text shrinks: going from three chunks to two marks
    // the third key for removal.
    SetAllData(std::move(chunks));
}

std::string StringContainerToDictionaryProviderFormatter::PullData() const {
    std::vector<const std::pair<const std::string, std::string>*> ordered;
    ordered.reserve(cache_.size());
    std::size_t size = 0;
    for (const auto& entry : cache_) {
        ordered.push_back(&entry);
        size += entry.second.size();
    }
    // The map orders keys as text, with "k_10" before "k_2", so the chunks are sorted by number
    // before joining.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        return ChunkNumber(a->first) < ChunkNumber(b->first);
    });
    std::string text;
    text.reserve(size);
    for (const auto* entry : ordered)
        text += entry->second;
    return text;
}

} // namespace Velmora::Data
