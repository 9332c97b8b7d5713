#pragma once

#include <string>
#include <string_view>

namespace Velmora::Data {

// A provider that can see its stored entries as they are, so that a whole-string container can
// tell a damaged record (read as empty) from a record that was never written.
class IStoredChunksCheck {
public:
    virtual ~IStoredChunksCheck() = default;
    // The chunks are `chunkKeyPrefix` followed by their number. Why the stored entries do not make
    // one record (the key index naming a chunk that is missing, empty or not text; chunks the
    // index does not list; an index not numbering them 0 to n-1), or empty when they do. `found`
    // receives the entries as stored, one a line.
    [[nodiscard]] virtual std::string CheckStoredChunks(std::string_view chunkKeyPrefix, std::string& found) = 0;
};

} // namespace Velmora::Data
