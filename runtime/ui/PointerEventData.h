#pragma once

#include <glm/vec2.hpp>

namespace Runtime::UI {

class UiNode;

// The state of one pointer as the event system sees it, handed to every handler it calls.
// Positions are screen pixels (origin bottom-left). The nodes are the ones that received the
// press, the drag and the last enter; they read empty once gone.
struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    UiNode* pointerEnter = nullptr;
    UiNode* pointerPress = nullptr;
    UiNode* pointerDrag = nullptr;
    UiNode* rawPointerPress = nullptr; // what was hit at the press, handler or not
    UiNode* pointerCurrentRaycast = nullptr;
    // A handler may take an event for itself so that no one else gets it (pointer down).
    bool used = false;
};

} // namespace Runtime::UI
