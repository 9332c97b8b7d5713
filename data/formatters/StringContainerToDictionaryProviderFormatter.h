#pragma once

#include "data/formatters/DictionaryProviderFormatter.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace Velmora::Data {

// The whole-string container's view of its formatter: one text for all its properties.
class IStringContainerFormatter {
public:
    virtual ~IStringContainerFormatter() = default;
    virtual void PushData(const std::string* data, std::string_view dataIdentifier) = 0;
    [[nodiscard]] virtual std::string PullData() const = 0;
};

// Cuts the container's text into the entries "chunk_<data identifier>_<n>" of at most
// MaxStringLength UTF-16 code units each, and joins them again in the order of n. A character
// outside the Basic Multilingual Plane (two units) is never split between chunks: such a chunk
// ends one unit short. The text is UTF-8; the units are counted from it.
class StringContainerToDictionaryProviderFormatter : public DictionaryProviderFormatter,
                                                     public IStringContainerFormatter {
public:
    static constexpr std::size_t MaxStringLength = 262139;
    static constexpr const char* DataKeyFormat = "chunk_{0}_{1}";

    // Null data is an argument error through the exceptions policy and changes nothing. Chunk keys
    // of a longer earlier text are marked for removal.
    void PushData(const std::string* data, std::string_view dataIdentifier) override;
    [[nodiscard]] std::string PullData() const override;

    // The consecutive pieces of `input`, each of `maxChunkLength` units except the last.
    [[nodiscard]] static std::vector<std::string_view> ChunksUpto(std::string_view input,
                                                                  std::size_t maxChunkLength);
};

} // namespace Velmora::Data
