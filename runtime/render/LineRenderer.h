#pragma once

#include "runtime/objects/Component.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace Runtime {

// A polyline through its points, drawn as a band facing the camera; widths and colours run from
// the start to the end.
class LineRenderer final : public Cloneable<LineRenderer> {
public:
    bool useWorldSpace = true; // else the points are in the object's space
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};

    [[nodiscard]] int positionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositionCount(int count) { positions_.resize(count > 0 ? static_cast<std::size_t>(count) : 0u); }
    void SetPosition(int index, glm::vec3 position) {
        if (index >= 0 && index < positionCount())
            positions_[static_cast<std::size_t>(index)] = position;
    }
    [[nodiscard]] glm::vec3 GetPosition(int index) const {
        return index >= 0 && index < positionCount() ? positions_[static_cast<std::size_t>(index)]
                                                     : glm::vec3(0.0f);
    }
    void SetPositions(std::vector<glm::vec3> positions) { positions_ = std::move(positions); }
    [[nodiscard]] const std::vector<glm::vec3>& positions() const { return positions_; }

private:
    std::vector<glm::vec3> positions_;
};

} // namespace Runtime
