#pragma once

#include "core/base/Event.h"

#include <cstdint>

namespace Velmora {

// A counter of how many holders keep something busy, with events when it becomes busy (0 to 1)
// and free again (back to 0). A state counter for the main thread, not a lock.
class Semaphore {
public:
    void Raise();
    // Refused (an error for Exceptions::Throw, nothing changes) when the value is already 0.
    void Release();

    [[nodiscard]] std::int32_t Value() const { return value_; }
    void Value(std::int32_t value) { value_ = value; }
    [[nodiscard]] bool IsLocked() const { return value_ != 0; }
    [[nodiscard]] bool IsUnlocked() const { return value_ == 0; }

    Event<> Locked;
    Event<> Unlocked;

private:
    std::int32_t value_ = 0;
};

} // namespace Velmora
