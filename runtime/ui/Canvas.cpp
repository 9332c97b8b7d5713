#include "runtime/ui/Canvas.h"

#include "runtime/ui/Graphic.h"
#include "runtime/ui/LayoutGroup.h"

#include <algorithm>
#include <optional>

namespace Runtime::UI {

namespace {

void PlaceChildren(UiNode& node) {
    const glm::vec2 size = node.LocalRectangle().Size();
    for (const auto& component : node.Components())
        if (const auto* group = dynamic_cast<const LayoutGroup*>(component.get()); group && group->enabled)
            group->Arrange(size);
    for (const auto& child : node.Children()) {
        if (!child->ActiveSelf())
            continue;
        const auto& rect = child->rect;
        const auto placement = Place(node.LocalRectangle(), rect.layout);
        child->SetPlacement(LocalRect(placement.size, rect.layout.pivot),
                            node.WorldMatrix() *
                                LocalMatrix(placement.localPosition, rect.rotationZ, rect.scale));
        PlaceChildren(*child);
    }
}

void UpdateComponents(UiNode& node, float dt) {
    if (!node.ActiveSelf())
        return;
    for (const auto& component : node.Components())
        if (component->enabled)
            component->Update(dt);
    for (std::size_t i = 0; i < node.Children().size(); ++i) {
        const auto child = node.Children()[i]; // a handler may change the children
        UpdateComponents(*child, dt);
    }
}

std::optional<Rect> Clip(const UiNode& node, std::optional<Rect> clip) {
    const auto* mask = node.GetComponent<RectMask2D>();
    if (!mask || !mask->enabled)
        return clip;
    Rect bounds = node.WorldBounds();
    if (clip) {
        bounds.min = glm::max(bounds.min, clip->min);
        bounds.max = glm::max(glm::min(bounds.max, clip->max), bounds.min);
    }
    return bounds;
}

void DrawNode(const UiNode& node, UiDrawList& list, GroupState state, std::optional<Rect> clip) {
    if (!node.ActiveSelf())
        return;
    state = FoldGroups(node, state);
    if (state.alpha <= 0.0f)
        return;
    clip = Clip(node, clip);
    const DrawContext context{state.alpha, clip};
    for (const auto& component : node.Components())
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()); graphic && graphic->enabled)
            graphic->Populate(list, context);
    for (const auto& child : node.Children())
        DrawNode(*child, list, state, clip);
}

void RaycastNode(const UiNode& node, glm::vec2 point, GroupState state, std::optional<Rect> clip,
                 std::vector<UiNode*>& hits) {
    if (!node.ActiveSelf())
        return;
    state = FoldGroups(node, state);
    if (!state.blocksRaycasts || state.alpha <= 0.0f)
        return;
    clip = Clip(node, clip);
    if (clip && !clip->Contains(point))
        return; // a mask hides everything below it outside its rectangle
    for (const auto& component : node.Components()) {
        const auto* graphic = dynamic_cast<const Graphic*>(component.get());
        if (graphic && graphic->enabled && graphic->raycastTarget &&
            ContainsWorldPoint(node.WorldMatrix(), node.LocalRectangle(), point)) {
            hits.push_back(const_cast<UiNode*>(&node));
            break;
        }
    }
    for (const auto& child : node.Children())
        RaycastNode(*child, point, state, clip, hits);
}

} // namespace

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
    return factor > 0.0f ? factor : 1.0f;
}

void Canvas::UpdateLayout() {
    UiNode& root = Node();
    const float scale = ScaleFactor();
    root.SetPlacement(LocalRect(screen_ / scale, glm::vec2(0.5f)),
                      LocalMatrix(screen_ * 0.5f, 0.0f, glm::vec2(scale)));
    PlaceChildren(root);
}

void Canvas::Tick(float unscaledDeltaTime) {
    UpdateLayout();
    UpdateComponents(Node(), unscaledDeltaTime);
}

void Canvas::Draw(UiDrawList& list) const {
    DrawNode(Node(), list, GroupState{}, std::nullopt);
}

void Canvas::Raycast(glm::vec2 screenPoint, std::vector<UiNode*>& hits) const {
    const auto first = hits.size();
    RaycastNode(Node(), screenPoint, GroupState{}, std::nullopt, hits);
    std::reverse(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end());
}

} // namespace Runtime::UI
