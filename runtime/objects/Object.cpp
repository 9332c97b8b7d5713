#include "runtime/objects/Object.h"

#include "runtime/objects/Ref.h"

#include <algorithm>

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

namespace Detail {

void RefSlot::NoteSlow() {
    capturing_->slots_.push_back(this);
}

void RefSlot::Forget() {
    // Temporaries die soon after they were made, so the search starts at the newest.
    auto& slots = capturing_->slots_;
    const auto found = std::find(slots.rbegin(), slots.rend(), this);
    if (found != slots.rend()) {
        *found = slots.back();
        slots.pop_back();
    }
}

RefCapture::RefCapture() : previous_(RefSlot::capturing_) {
    RefSlot::capturing_ = this;
}

RefCapture::~RefCapture() {
    RefSlot::capturing_ = previous_;
}

void RefCapture::Remap(const std::function<const Object*(const Object*)>& counterpart) {
    for (RefSlot* slot : slots_) {
        const Object* target = Object::Find(slot->index_, slot->generation_);
        if (target == nullptr)
            continue;
        if (const Object* copy = counterpart(target)) {
            slot->index_ = copy->index_;
            slot->generation_ = copy->generation_;
        }
    }
}

} // namespace Detail

} // namespace Runtime
