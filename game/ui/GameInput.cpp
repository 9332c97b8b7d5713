/*
 * Turns finger drags into movement of an on-screen crosshair. A press or drag start notes the
 * finger's place in the input area; each later drag event adds the finger's step since the
 * previous one, multiplied, to the crosshair and clamps the result to the area. The crosshair's
 * screen point is then stored as the aim point. The camera view sets the lower limit, which takes
 * effect at the next drag event.
 */
#include "game/ui/GameInput.h"

#include "core/logging/Log.h"
#include "game/ui/UiGeometry.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/RectTransform.h"

#include <string>

namespace Game::UI {
namespace {

// The engine's clamp: below the minimum gives the minimum, otherwise above the maximum gives the
// maximum (a minimum above the maximum thus wins only for values below it).
float Clamp(float value, float min, float max) {
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

} // namespace

Runtime::UI::RectTransform* GameInput::Area() const {
    if (auto* area = currentRect.Get())
        return area;
    return gameObject().GetComponent<Runtime::UI::RectTransform>();
}

glm::vec2 GameInput::LocalPoint(glm::vec2 screenPoint) const {
    glm::vec2 local{0.0f};
    if (const auto* area = Area())
        (void)area->ScreenToLocal(screenPoint, local);
    return local;
}

glm::vec2 GameInput::MarkerScreenPoint() const {
    const auto* crosshair = marker.Get();
    return crosshair != nullptr ? ScreenPointOf(*crosshair) : lastScreenTargetPoint;
}

void GameInput::ResetMarker() {
    if (auto* crosshair = marker.Get())
        crosshair->layout.anchoredPosition = kMarkerStart;
    ChangeMarkerSprite(0);
}

void GameInput::ChangeMarkerSprite(int sprite) {
    if (sprite < 0 || sprite >= static_cast<int>(markerSprites.size())) {
        if (!markerSprites.empty())
            Velmora::Log::Error("The crosshair has no look " + std::to_string(sprite) + "; it keeps its look.");
        return;
    }
    for (auto& ref : markerImages)
        if (auto* image = ref.Get()) {
            // The looks differ in size (90, 150 and 60 by default), so the image must be resized
            // after each change of sprite.
            image->sprite = markerSprites[static_cast<std::size_t>(sprite)];
            image->SetNativeSize();
        }
}

void GameInput::CameraTypeChanged(CameraType cameraType, int cameraVariant) {
    for (const InputRanges& ranges : cameraVariantsInputRanges) {
        if (ranges.cameraType != cameraType)
            continue;
        // A variant past the end uses the first factor: with three factors, variant 3 reads entry
        // 0.
        if (cameraVariant >= static_cast<int>(ranges.cameraVariantRanges.size()))
            cameraVariant = 0;
        // An entry without factors, or a variant below 0, is a configuration error: the crosshair
        // may then go down to the centre line, as in a view without an entry.
        if (ranges.cameraVariantRanges.empty() || cameraVariant < 0) {
            Velmora::Log::Error("The aim input has no lower limit for camera view " +
                                std::to_string(static_cast<int>(cameraType)) + " variant " +
                                std::to_string(cameraVariant) + "; it reads 0.");
            currentClampPosition = 0.0f;
            return;
        }
        currentClampPosition = ranges.cameraVariantRanges[static_cast<std::size_t>(cameraVariant)];
        return;
    }
    currentClampPosition = 0.0f;
}

void GameInput::OnPointerDown(Runtime::UI::PointerEventData& event) {
    lastPosition = LocalPoint(event.position);
    lastScreenTargetPoint = MarkerScreenPoint();
    dragging = true;
    PointerDown.Raise(glm::vec3(event.position, 0.0f));
}

void GameInput::OnBeginDrag(Runtime::UI::PointerEventData& event) {
    // Taken afresh, so the way the finger went between the press and the drag's start never moves
    // the crosshair.
    lastPosition = LocalPoint(event.position);
    dragging = true;
}

void GameInput::OnDrag(Runtime::UI::PointerEventData& event) {
    auto* crosshair = marker.Get();
    const auto* area = Area();
    if (crosshair == nullptr || area == nullptr)
        return;
    const glm::vec2 p = LocalPoint(event.position);
    const glm::vec2 m = crosshair->layout.anchoredPosition;
    const glm::vec2 size = area->LocalRectangle().Size();
    const float x = Clamp(m.x + (p.x - lastPosition.x) * moveMultiplier, -size.x / 2.0f, size.x / 2.0f);
    // The factor is halved again: in an area 1600 high, a factor of -0.5 gives a lowest point of
    // 800 * -0.5 * 0.5 = -200.
    const float y = Clamp(m.y + (p.y - lastPosition.y) * moveMultiplier, size.y / 2.0f * currentClampPosition * 0.5f,
                          size.y / 2.0f);
    crosshair->layout.anchoredPosition = {x, y};
    // Follows the finger even while the crosshair is held at an edge, so turning back moves it at
    // once instead of first making up the lost distance.
    lastPosition = p;
    lastScreenTargetPoint = MarkerScreenPoint();
}

void GameInput::OnEndDrag(Runtime::UI::PointerEventData&) { dragging = false; }

void GameInput::OnPointerUp(Runtime::UI::PointerEventData&) { dragging = false; }

} // namespace Game::UI
