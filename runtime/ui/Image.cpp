/*
 * Draws a sprite or plain rectangle as one tinted polygon: the fill settings choose an outline in
 * fractions, which is then mapped to both world positions and texture coordinates.
 */
#include "runtime/ui/Image.h"

#include <algorithm>
#include <vector>

namespace Runtime::UI {

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    if (!sprite)
        return;
    auto& layout = rectTransform().layout;
    // With both anchors at one point the parent's size adds nothing, so sizeDelta alone is the
    // size.
    layout.anchorMax = layout.anchorMin;
    layout.sizeDelta = sprite->size;
}

void Image::Populate(UiDrawList& list, const DrawContext& context) {
    std::vector<FillPoint> outline;
    if (type == ImageType::Filled)
        outline = fillMethod == FillMethod::Radial360
                      ? RadialFillOutline(static_cast<RadialOrigin>(fillOrigin), fillClockwise, fillAmount_)
                      : LinearFillOutline(fillMethod, fillOrigin, fillAmount_);
    else
        outline = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    if (outline.empty())
        return;

    const Rect uv = sprite ? sprite->uv : Rect{{0.0f, 0.0f}, {1.0f, 1.0f}};
    glm::vec4 tint = colour;
    tint.a *= context.alpha;
    const RectTransform& rect = rectTransform();
    const Rect& local = rect.LocalRectangle();
    const glm::mat3& world = rect.WorldMatrix();
    std::vector<UiVertex> vertices;
    vertices.reserve(outline.size());
    // Using one fraction for both crops the picture instead of squeezing it: a quarter filled from
    // the left, with u running from 0.5 to 1, stops at 0.625.
    for (const auto& fraction : outline)
        vertices.push_back(
            {TransformPoint(world, PointInRect(local, fraction)), PointInRect(uv, fraction), tint});
    list.AddConvexPolygon(vertices, sprite ? sprite->texture : 0u, greyscale, context.clip);
}

} // namespace Runtime::UI
