/*
 * Lays out, draws and hit-tests the interface trees of a world. Three recursive walks share one
 * child filter and order: PlaceChildren sets rectangles and world matrices from the top down,
 * DrawObject emits graphics, and RaycastObject collects the objects under a point. Group state and
 * clip rectangle are passed down by value, so one subtree does not affect its siblings. Layout has
 * to run before drawing or raycasting, since both read the placements it stores.
 */
#include "runtime/ui/Canvas.h"

#include "runtime/objects/World.h"
#include "runtime/platform/Device.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/LayoutGroup.h"

#include <algorithm>
#include <optional>

namespace Runtime::UI {

namespace {

// The interface objects directly below `object` that take part this frame, in sibling order.
template <typename Visit> void ForEachChild(const GameObject& object, Visit&& visit) {
    for (const Transform* child : object.transform().children()) {
        GameObject& each = child->gameObject();
        if (!each.activeSelf() || each.IsDestroying())
            continue;
        // A child without a RectTransform is passed over together with everything below it.
        if (auto* rect = each.GetComponent<RectTransform>())
            visit(each, *rect);
    }
}

void PlaceChildren(const GameObject& object, const RectTransform& rect) {
    const glm::vec2 size = rect.LocalRectangle().Size();
    // Groups run before the children are placed, because the loop below reads each child's layout.
    for (const auto& component : object.components())
        if (const auto* group = dynamic_cast<const LayoutGroup*>(component.get()); group && IsLive(*group))
            group->Arrange(size);
    ForEachChild(object, [&](const GameObject& child, RectTransform& childRect) {
        const auto placement = Place(rect.LocalRectangle(), childRect.layout);
        childRect.SetPlacement(
            LocalRect(placement.size, childRect.layout.pivot),
            rect.WorldMatrix() * LocalMatrix(placement.localPosition, childRect.rotationZ, childRect.scale));
        // This has to follow SetPlacement: the grandchildren are placed from the rectangle and
        // matrix just stored in childRect.
        PlaceChildren(child, childRect);
    });
}

std::optional<Rect> Clip(const GameObject& object, const RectTransform& rect, std::optional<Rect> clip) {
    const auto* mask = object.GetComponent<RectMask2D>();
    if (!mask || !mask->enabled())
        return clip;
    Rect bounds = rect.WorldBounds();
    if (clip) {
        bounds.min = glm::max(bounds.min, clip->min);
        // Without overlap the result is empty and not inverted: when a clip from x 0 to 100 meets
        // a mask from 150 to 200, min is 150 and max becomes 150 instead of 100.
        bounds.max = glm::max(glm::min(bounds.max, clip->max), bounds.min);
    }
    return bounds;
}

void DrawObject(const GameObject& object, const RectTransform& rect, UiDrawList& list, GroupState state,
                std::optional<Rect> clip) {
    state = FoldGroups(object, state);
    if (state.alpha <= 0.0f)
        return;
    clip = Clip(object, rect, clip);
    // The object's own mask is already part of the clip, so it cuts the object's graphics as well
    // as its children.
    const DrawContext context{state.alpha, clip};
    for (const auto& component : object.components())
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()); graphic && IsLive(*graphic))
            graphic->Populate(list, context);
    ForEachChild(object, [&](const GameObject& child, const RectTransform& childRect) {
        DrawObject(child, childRect, list, state, clip);
    });
}

void RaycastObject(GameObject& object, const RectTransform& rect, glm::vec2 point, GroupState state,
                   std::optional<Rect> clip, std::vector<GameObject*>& hits) {
    state = FoldGroups(object, state);
    if (!state.blocksRaycasts || state.alpha <= 0.0f)
        return;
    clip = Clip(object, rect, clip);
    if (clip && !clip->Contains(point))
        return; // a mask hides everything below it outside its rectangle
    for (const auto& component : object.components()) {
        const auto* graphic = dynamic_cast<const Graphic*>(component.get());
        if (graphic && IsLive(*graphic) && graphic->raycastTarget &&
            ContainsWorldPoint(rect.WorldMatrix(), rect.LocalRectangle(), point)) {
            // One hit per object is enough, however many of its graphics could take the point.
            hits.push_back(&object);
            break;
        }
    }
    ForEachChild(object, [&](GameObject& child, const RectTransform& childRect) {
        RaycastObject(child, childRect, point, state, clip, hits);
    });
}

Rect DeviceSafeArea(glm::vec2 screen) {
    const ScreenRect& safe = CurrentDevice().safeArea;
    Rect area{{safe.x, safe.y}, {safe.x + safe.width, safe.y + safe.height}};
    area.min = glm::clamp(area.min, glm::vec2(0.0f), screen);
    // Clamping from area.min keeps max at or above min: on a screen 1000 wide, x 50 with width
    // 1200 gives 50 to 1000.
    area.max = glm::clamp(area.max, area.min, screen);
    return area;
}

} // namespace

Canvas::Canvas() {
    const Device& device = CurrentDevice();
    screen_ = {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
    safeArea_ = DeviceSafeArea(screen_);
}

void Canvas::SetScreen(glm::vec2 size) {
    SetScreen(size, Rect{{0.0f, 0.0f}, size});
}

void Canvas::SetScreen(glm::vec2 size, const Rect& safeArea) {
    screen_ = size;
    safeArea_ = safeArea;
}

float Canvas::ScaleFactor() const {
    const float factor = scaleMode == ScaleMode::ScaleWithScreenSize
                             ? ReferenceScaleFactor(screen_, referenceResolution, matchWidthOrHeight)
                             : constantScaleFactor;
    // UpdateLayout divides by this value, so a zero or negative factor falls back to 1.
    return factor > 0.0f ? factor : 1.0f;
}

bool Canvas::isRootCanvas() const {
    const GameObject* parent = gameObject().parent();
    // The search starts at the parent so that the canvas does not find itself.
    return parent == nullptr || parent->GetComponentInParent<Canvas>(true) == nullptr;
}

void Canvas::UpdateLayout() {
    RectTransform& root = rectTransform();
    const float scale = ScaleFactor();
    // A 1920 x 1080 screen at scale 2 gives a 960 x 540 rectangle centred on its pivot; the matrix
    // moves it to (960, 540) and doubles it, so that it covers the screen.
    root.SetPlacement(LocalRect(screen_ / scale, glm::vec2(0.5f)),
                      LocalMatrix(screen_ * 0.5f, 0.0f, glm::vec2(scale)));
    PlaceChildren(gameObject(), root);
}

void Canvas::Draw(UiDrawList& list) const {
    if (isActiveAndEnabled() && !IsDestroying())
        DrawObject(gameObject(), rectTransform(), list, GroupState{}, std::nullopt);
}

void Canvas::Raycast(glm::vec2 screenPoint, std::vector<GameObject*>& hits) const {
    if (!isActiveAndEnabled() || IsDestroying())
        return;
    const auto first = hits.size();
    RaycastObject(gameObject(), rectTransform(), screenPoint, GroupState{}, std::nullopt, hits);
    // The walk meets objects in drawing order, back to front, so reversing puts the topmost first.
    // Only the entries added by this call are turned; hits already in the list keep their place.
    std::reverse(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end());
}

std::vector<Canvas*> Canvas::RootCanvases(const World& world) {
    std::vector<Canvas*> canvases;
    for (Canvas* canvas : world.FindObjectsOfType<Canvas>())
        if (canvas->enabled() && canvas->isRootCanvas())
            canvases.push_back(canvas);
    // Canvases with equal sortingOrder keep the order in which the world returned them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

std::vector<Canvas*> Canvas::LayoutAll(const World& world, glm::vec2 screenSize) {
    const Rect safeArea = DeviceSafeArea(screenSize);
    std::vector<Canvas*> canvases = RootCanvases(world);
    for (Canvas* canvas : canvases) {
        canvas->SetScreen(screenSize, safeArea);
        canvas->UpdateLayout();
    }
    return canvases;
}

void Canvas::DrawAll(const World& world, glm::vec2 screenSize, UiDrawList& list) {
    list.Clear();
    // Nested canvases are not in this list; they are drawn during the walk of the root canvas
    // above them.
    for (Canvas* canvas : LayoutAll(world, screenSize))
        canvas->Draw(list);
}

} // namespace Runtime::UI
