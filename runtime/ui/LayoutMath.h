#pragma once

#include <span>
#include <vector>

namespace Runtime::UI {

// One child's share of a layout group along one axis: its offset from the group's start edge
// (left for x, top for y) and its size.
struct LayoutCell {
    float position = 0.0f;
    float size = 0.0f;
    bool operator==(const LayoutCell&) const = default;
};

struct AxisSettings {
    float paddingStart = 0.0f;
    float paddingEnd = 0.0f;
    float alignment = 0.0f; // 0 at the start edge, 0.5 centred, 1 at the end edge
    bool controlSize = false;
    bool forceExpand = false;
};

// Children in a row along the axis, `spacing` apart. Forced expansion gives every child an equal
// share of the spare room: as size when the group controls sizes, as a wider cell the child is
// aligned in otherwise. Children that do not fill the axis are aligned as a block.
[[nodiscard]] std::vector<LayoutCell>
LayOutMainAxis(float available, float spacing, std::span<const float> preferred, const AxisSettings& axis);

// A child across the axis: stretched over the inner room when the group controls and expands it,
// else aligned there with its own size.
[[nodiscard]] LayoutCell LayOutCrossAxis(float available, float preferred, const AxisSettings& axis);

} // namespace Runtime::UI
