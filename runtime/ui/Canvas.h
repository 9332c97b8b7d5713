#pragma once

#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/UiDrawList.h"
#include "runtime/ui/UiNode.h"

#include <glm/vec2.hpp>

#include <vector>

namespace Runtime::UI {

enum class ScaleMode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// The root of an interface tree, drawn over the whole screen. It sizes its node to the screen
// divided by the scale factor, either a constant or the one that fits the reference resolution
// (matching width, height or a blend), then places every node below it and draws them in tree
// order: parents before children, earlier siblings before later ones.
class Canvas : public UiComponent {
public:
    int sortingOrder = 0; // canvases with a higher order draw later and are hit first
    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    float constantScaleFactor = 1.0f;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    float matchWidthOrHeight = 0.0f;

    // The screen in pixels and its safe area (the part no notch or rounded corner covers).
    void SetScreen(glm::vec2 size);
    void SetScreen(glm::vec2 size, const Rect& safeArea);
    [[nodiscard]] glm::vec2 ScreenSize() const { return screen_; }
    [[nodiscard]] const Rect& SafeArea() const { return safeArea_; }
    [[nodiscard]] float ScaleFactor() const;

    // Places every node; call after changing the tree and before drawing or hit testing.
    void UpdateLayout();
    // Layout, then the per-frame update of the components.
    void Tick(float unscaledDeltaTime);
    void Draw(UiDrawList& list) const;

    // Every raycast target under a screen point, topmost first: active, its groups blocking
    // raycasts and not faded to alpha 0, inside the masks above it.
    void Raycast(glm::vec2 screenPoint, std::vector<UiNode*>& hits) const;

    [[nodiscard]] std::string_view TypeName() const override { return "Canvas"; }

private:
    glm::vec2 screen_{800.0f, 600.0f};
    Rect safeArea_{{0.0f, 0.0f}, {800.0f, 600.0f}};
};

} // namespace Runtime::UI
