/*
 * Places the children of a layout group in a row or column by overwriting their anchors, size and
 * position. Sizes along the main axis are worked out for all children together, those across it
 * for each child alone.
 */
#include "runtime/ui/LayoutGroup.h"

#include <vector>

namespace Runtime::UI {

void LayoutGroup::Arrange(glm::vec2 size) const {
    std::vector<RectTransform*> children;
    for (const Transform* child : transform().children()) {
        const GameObject& object = child->gameObject();
        // Skipped children take up neither a cell nor spacing.
        if (object.activeSelf() && !object.IsDestroying())
            if (auto* rect = object.GetComponent<RectTransform>())
                children.push_back(rect);
    }
    if (children.empty())
        return;

    // The alignment value counts through a three-by-three grid row by row: 5 gives column 2 and
    // row 1, hence alignments of 1.0 and 0.5.
    const int column = static_cast<int>(childAlignment) % 3;
    const int row = static_cast<int>(childAlignment) / 3;
    const AxisSettings x{padding.left, padding.right, column * 0.5f, childControlWidth,
                         childForceExpandWidth};
    const AxisSettings y{padding.top, padding.bottom, row * 0.5f, childControlHeight, childForceExpandHeight};
    const AxisSettings& main = horizontal_ ? x : y;
    const AxisSettings& cross = horizontal_ ? y : x;
    const int mainAxis = horizontal_ ? 0 : 1;
    const int crossAxis = 1 - mainAxis;

    std::vector<float> preferred;
    preferred.reserve(children.size());
    for (const auto* child : children)
        preferred.push_back(child->layout.sizeDelta[mainAxis]);
    const auto cells = LayOutMainAxis(size[mainAxis], spacing, preferred, main);

    for (std::size_t i = 0; i < children.size(); ++i) {
        auto& layout = children[i]->layout;
        const auto across = LayOutCrossAxis(size[crossAxis], layout.sizeDelta[crossAxis], cross);
        glm::vec2 offset;
        glm::vec2 extent;
        offset[mainAxis] = cells[i].position;
        extent[mainAxis] = cells[i].size;
        offset[crossAxis] = across.position;
        extent[crossAxis] = across.size;
        // Offsets run right and down from the top-left corner.
        layout.anchorMin = layout.anchorMax = glm::vec2(0.0f, 1.0f);
        layout.sizeDelta = extent;
        // The position is that of the pivot, with y pointing up. Offset (10, 20), extent (100, 40)
        // and a centred pivot give (60, -40).
        layout.anchoredPosition = {offset.x + layout.pivot.x * extent.x,
                                   -offset.y - (1.0f - layout.pivot.y) * extent.y};
    }
}

} // namespace Runtime::UI
