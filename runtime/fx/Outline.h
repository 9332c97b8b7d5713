#pragma once

#include <glm/vec4.hpp>

#include "runtime/objects/Component.h"

namespace Runtime {

enum class OutlineMode : int {
    OutlineAll = 0,     // drawn through other geometry too
    OutlineVisible = 1, // only where the object is seen
    OutlineHidden = 2,  // only where the object is covered
    OutlineAndSilhouette = 3,
    SilhouetteOnly = 4,
};

// An outline highlight around the mesh renderers of a game object and of its children while the
// component is shown. The scene renderer draws it as a band of `width` pixels around their
// silhouettes, seen through other geometry whatever the mode. It counts how often it was switched
// on, which tests read.
class Outline final : public Cloneable<Outline> {
public:
    Outline() = default;
    Outline(const Outline& other)
        : Cloneable(other), mode_(other.mode_), color_(other.color_), width_(other.width_) {}

    [[nodiscard]] OutlineMode mode() const { return mode_; }
    void SetMode(OutlineMode mode) { mode_ = mode; }
    [[nodiscard]] const glm::vec4& color() const { return color_; }
    void SetColor(const glm::vec4& color) { color_ = color; }
    [[nodiscard]] float width() const { return width_; }
    void SetWidth(float width) { width_ = width < 0.0f ? 0.0f : width; }
    // Shown now: enabled on an active object.
    [[nodiscard]] bool IsShown() const { return isActiveAndEnabled(); }
    [[nodiscard]] int timesShown() const { return timesShown_; }

protected:
    void OnEnable() override { ++timesShown_; }

private:
    OutlineMode mode_ = OutlineMode::OutlineAll;
    glm::vec4 color_{1.0f};
    float width_ = 2.0f;
    int timesShown_ = 0;
};

} // namespace Runtime
