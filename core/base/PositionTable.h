#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velmora {

// An open-addressing index from hashes to positions in the caller's own array of entries. The
// caller keeps the keys; a lookup hands each candidate position to `matches`. Made for the hot
// paths of parsers and writers that look up many short-lived keys: no allocation per entry, and
// clearing keeps the slots.
class PositionTable {
public:
    static constexpr std::uint32_t None = ~std::uint32_t{0};

    [[nodiscard]] std::size_t Size() const { return count_; }

    // The position whose entry `matches`, or None.
    template <typename Matches> [[nodiscard]] std::uint32_t Find(std::size_t hash, Matches&& matches) const {
        if (slots_.empty())
            return None;
        for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.position == None)
                return None;
            if (slot.hash == hash && matches(slot.position))
                return slot.position;
        }
    }

    // Adds a position whose key is not in the table yet.
    void Insert(std::size_t hash, std::uint32_t position) {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        Place({hash, position});
        ++count_;
    }

    void Clear() {
        slots_.assign(slots_.size(), Slot{});
        count_ = 0;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t position = None;
    };

    void Place(Slot slot) {
        std::size_t at = slot.hash & (slots_.size() - 1);
        while (slots_[at].position != None)
            at = (at + 1) & (slots_.size() - 1);
        slots_[at] = slot;
    }
    void Grow() {
        std::vector<Slot> old(slots_.empty() ? 32 : slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.position != None)
                Place(slot);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

} // namespace Velmora
