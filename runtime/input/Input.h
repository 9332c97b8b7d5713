#pragma once

#include "runtime/base/Event.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace Runtime {

enum class PointerPhase : int { Down = 0, Move = 1, Up = 2, Cancel = 3 };

// One pointer (finger, or the mouse as the finger) changing. Positions are in screen pixels with
// the origin at the bottom left, y up. `count` is how many pointers are down after this event.
struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;
    glm::vec2 position{0.0f};
    int count = 0;
    bool operator==(const PointerEvent&) const = default;
};

// Pointer input of the run, main thread only. Backends and scripted input (tests, bots) queue
// events; the loop delivers them at the start of the next frame, in order: first to
// `pointerEvents` listeners (the UI event system), then into the polled state below.
// With multi-touch off only the first pointer down counts; the others are dropped until it is up.
class Input {
public:
    [[nodiscard]] static Event<const PointerEvent&>& pointerEvents();

    [[nodiscard]] static int touchCount();
    // Button 0 is the primary pointer. Down/Up: changed during this frame.
    [[nodiscard]] static bool GetMouseButton(int button);
    [[nodiscard]] static bool GetMouseButtonDown(int button);
    [[nodiscard]] static bool GetMouseButtonUp(int button);
    [[nodiscard]] static glm::vec2 mousePosition();
    [[nodiscard]] static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // Queues an event for the next frame; `count` is filled in on delivery.
    static void Queue(const PointerEvent& event);
    // Loop: delivers the queued events and starts this frame's Down/Up state.
    static void DeliverQueued();
    // Forgets every pointer, queued event and listener: a fresh run.
    static void Reset();
};

} // namespace Runtime
