#pragma once

#include "runtime/ui/Canvas.h"
#include "runtime/ui/PointerEventData.h"

#include <glm/vec2.hpp>

#include <map>
#include <memory>
#include <vector>

namespace Runtime::UI {

enum class PointerPhase : int { Down = 0, Move = 1, Up = 2 };

// Turns pointer input into interface events, the way a touch screen is used:
// - a press goes to the nearest pointer-down receiver at or above the topmost hit node (else the
//   nearest click receiver), and the nearest drag receiver is told a drag may follow;
// - while held, moving onto or off nodes sends enter and exit to each of them;
// - moving `pixelDragThreshold` pixels away from the press begins a drag; from then on the
//   press can no longer click, and a press receiver other than the drag receiver gets its up;
// - the release sends up, then a click when it lands on the same click receiver as the press,
//   then the end of the drag, and exit to every node still entered (the finger has left).
// Nodes are held weakly: one destroyed by a handler simply gets no further events.
class EventSystem {
public:
    float pixelDragThreshold = 10.0f;

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    // Positions are screen pixels with the origin at the bottom-left.
    void Pointer(PointerPhase phase, int pointerId, glm::vec2 screenPosition);

    // Every hit node over all canvases, topmost first.
    [[nodiscard]] std::vector<UiNode*> RaycastAll(glm::vec2 screenPosition) const;
    // The current state of a pointer that is down, or nothing.
    [[nodiscard]] const PointerEventData* PointerData(int pointerId) const;
    [[nodiscard]] const std::vector<Canvas*>& Canvases() const { return canvases_; }

private:
    struct PointerState {
        PointerEventData data;
        std::weak_ptr<UiNode> press, drag, click, raw, enter;
        std::vector<std::weak_ptr<UiNode>> hovered; // the entered node and its ancestors, deepest first
    };

    void Press(PointerState& state, UiNode* hit);
    void Move(PointerState& state, UiNode* hit);
    void Release(PointerState& state, UiNode* hit);
    void Hover(PointerState& state, UiNode* hit);
    static void Refresh(PointerState& state);

    std::vector<Canvas*> canvases_;
    std::map<int, PointerState> pointers_;
};

} // namespace Runtime::UI
