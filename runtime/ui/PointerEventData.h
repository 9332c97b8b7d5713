#pragma once

#include <glm/vec2.hpp>

namespace Runtime {
class GameObject;
}

namespace Runtime::UI {

// The state of one pointer as the event system sees it, handed to every handler it calls.
// Positions are screen pixels (origin bottom-left). The objects are the ones that received the
// press, the drag and the last enter; they read empty once gone (or on their way out).
struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    GameObject* pointerEnter = nullptr;
    GameObject* pointerPress = nullptr;
    GameObject* pointerDrag = nullptr;
    GameObject* rawPointerPress = nullptr; // what was hit at the press, handler or not
    GameObject* pointerCurrentRaycast = nullptr;
    // A handler may take an event for itself so that no one else gets it (pointer down).
    bool used = false;
};

} // namespace Runtime::UI
