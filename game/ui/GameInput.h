#pragma once

#include "game/IGameInput.h"
#include "game/records/GameEnums.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/ui/EventHandlers.h"
#include "runtime/ui/Image.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace Runtime::UI {
class RectTransform;
}

namespace Game::UI {

// The crosshair's lowest point per view of the game camera: one factor per variant of the view.
struct InputRanges {
    CameraType cameraType = CameraType::Menu;
    std::vector<float> cameraVariantRanges;
};

// The aim input: the finger drags an on-screen crosshair (`marker`) inside the input area,
// relative to where the drag started and `moveMultiplier` times as far, so the finger never
// covers what it aims at. The player's actor reads `dragging` (firing, dodging) and aims through
// `GetCurrentPoint()`; `PointerDown` reports where the finger itself went down (grenade taps).
class GameInput final : public Runtime::Cloneable<GameInput>,
                        public IGameInput,
                        public Runtime::UI::IPointerDownHandler,
                        public Runtime::UI::IPointerUpHandler,
                        public Runtime::UI::IBeginDragHandler,
                        public Runtime::UI::IDragHandler,
                        public Runtime::UI::IEndDragHandler {
public:
    static constexpr glm::vec2 kMarkerStart{0.0f, 200.0f};


    Runtime::Ref<Runtime::UI::RectTransform> marker;
    // The input area; its own rectangle when not set.
    Runtime::Ref<Runtime::UI::RectTransform> currentRect;
    float moveMultiplier = 2.0f;
    std::vector<InputRanges> cameraVariantsInputRanges;
    // Default, "Mossberg500" (a wide spread), "Tesla" and "Flamethrower" (a close aim).
    std::vector<Runtime::UI::Sprite> markerSprites{{"crosshair", 0, {{0, 0}, {1, 1}}, {90, 90}},
                                                   {"crosshairWide", 0, {{0, 0}, {1, 1}}, {150, 150}},
                                                   {"crosshairClose", 0, {{0, 0}, {1, 1}}, {60, 60}}};
    std::vector<Runtime::Ref<Runtime::UI::Image>> markerImages;

    glm::vec2 lastPosition{0.0f};
    glm::vec2 lastScreenTargetPoint{0.0f};
    float currentClampPosition = 0.0f;

    // The crosshair's screen position, the point the player aims through.
    [[nodiscard]] glm::vec3 GetCurrentPoint() const override { return {lastScreenTargetPoint, 0.0f}; }
    void ResetMarker() override;
    void ChangeMarkerSprite(int sprite) override;
    void CameraTypeChanged(CameraType cameraType, int cameraVariant) override;

    void OnPointerDown(Runtime::UI::PointerEventData& event) override;
    void OnPointerUp(Runtime::UI::PointerEventData& event) override;
    void OnBeginDrag(Runtime::UI::PointerEventData& event) override;
    void OnDrag(Runtime::UI::PointerEventData& event) override;
    void OnEndDrag(Runtime::UI::PointerEventData& event) override;

private:
    [[nodiscard]] Runtime::UI::RectTransform* Area() const;
    [[nodiscard]] glm::vec2 LocalPoint(glm::vec2 screenPoint) const;
    [[nodiscard]] glm::vec2 MarkerScreenPoint() const;
};

} // namespace Game::UI
