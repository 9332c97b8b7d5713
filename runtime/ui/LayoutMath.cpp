/*
 * Works out offsets and sizes along one axis at a time from plain numbers, keeping no state
 * between calls.
 */
#include "runtime/ui/LayoutMath.h"

#include <algorithm>
#include <numeric>

namespace Runtime::UI {

std::vector<LayoutCell> LayOutMainAxis(float available, float spacing, std::span<const float> preferred,
                                       const AxisSettings& axis) {
    std::vector<LayoutCell> cells;
    if (preferred.empty())
        return cells;
    cells.reserve(preferred.size());
    const float inner = available - axis.paddingStart - axis.paddingEnd;
    const float count = static_cast<float>(preferred.size());
    const float used = std::accumulate(preferred.begin(), preferred.end(), 0.0f) + spacing * (count - 1.0f);
    // Overfull content leaves zero spare room, not a negative amount, so children keep their
    // preferred sizes and run on past the end.
    const float spare = std::max(0.0f, inner - used);

    float position = axis.paddingStart;
    if (axis.forceExpand) {
        // With 100 available, no padding, spacing 10 and sizes 20 and 30, spare is 40 and each
        // share 20; controlled cells become {0, 40} and {50, 50}.
        const float share = spare / count;
        for (float size : preferred) {
            const float cell = size + share;
            if (axis.controlSize)
                cells.push_back({position, cell});
            else
                cells.push_back({position + (cell - size) * axis.alignment, size});
            position += cell + spacing;
        }
        return cells;
    }
    position += spare * axis.alignment;
    for (float size : preferred) {
        cells.push_back({position, size});
        position += size + spacing;
    }
    return cells;
}

LayoutCell LayOutCrossAxis(float available, float preferred, const AxisSettings& axis) {
    const float inner = available - axis.paddingStart - axis.paddingEnd;
    if (axis.controlSize && axis.forceExpand)
        return {axis.paddingStart, std::max(0.0f, inner)};
    // The difference may be negative here: at alignment 0.5 a child larger than the inner room
    // sticks out equally on both sides.
    return {axis.paddingStart + (inner - preferred) * axis.alignment, preferred};
}

} // namespace Runtime::UI
