#include "runtime/objects/Object.h"

#include <vector>

namespace Runtime {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
};

// Slot 0 is the null handle. Freed slots are reused last-in first-out with a new generation.
struct HandleTable {
    std::vector<Slot> slots = std::vector<Slot>(1);
    std::uint32_t firstFree = 0;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

} // namespace

Object::Object() {
    auto& table = Table();
    if (table.firstFree != 0) {
        index_ = table.firstFree;
        table.firstFree = table.slots[index_].nextFree;
    } else {
        index_ = static_cast<std::uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    auto& slot = table.slots[index_];
    slot.object = this;
    generation_ = slot.generation;
}

Object::~Object() {
    auto& table = Table();
    auto& slot = table.slots[index_];
    slot.object = nullptr;
    // Generation 0 is never handed out, so a wrapped counter still never matches a live handle.
    if (++slot.generation == 0)
        slot.generation = 1;
    slot.nextFree = table.firstFree;
    table.firstFree = index_;
}

Object* Object::Find(std::uint32_t index, std::uint32_t generation) {
    if (index == 0)
        return nullptr;
    const auto& table = Table();
    if (index >= table.slots.size())
        return nullptr;
    const auto& slot = table.slots[index];
    return slot.generation == generation ? slot.object : nullptr;
}

} // namespace Runtime
