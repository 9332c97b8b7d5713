#pragma once

#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/UiDrawList.h"

#include <glm/vec2.hpp>

#include <vector>

namespace Runtime {
class World;
}

namespace Runtime::UI {

enum class ScaleMode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// The root of an interface tree, drawn over the whole screen. It sizes its object's rectangle to
// the screen divided by the scale factor, either a constant or the one that fits the reference
// resolution (matching width, height or a blend), then places every interface object below it
// and draws them in hierarchy order: parents before children, earlier siblings before later ones.
// A canvas below another canvas's tree is an ordinary part of that tree.
class Canvas final : public Cloneable<Canvas, UiBehaviour> {
public:
    // The screen and safe area start as the device's.
    Canvas();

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
    // Not below another canvas.
    [[nodiscard]] bool isRootCanvas() const;

    // Places every object; runs before each draw and each hit test.
    void UpdateLayout();
    void Draw(UiDrawList& list) const;

    // Every raycast target under a screen point, topmost first: active, its groups blocking
    // raycasts and not faded to alpha 0, inside the masks above it.
    void Raycast(glm::vec2 screenPoint, std::vector<GameObject*>& hits) const;

    // The active root canvases of a world in drawing order: by sorting order, then creation order.
    [[nodiscard]] static std::vector<Canvas*> RootCanvases(const World& world);
    // Every root canvas set to the screen (and the device's safe area within it) and laid out;
    // the canvases, in drawing order. Frames nobody looks at still do this, so input and hit
    // tests see the same interface whether it is drawn or not.
    static std::vector<Canvas*> LayoutAll(const World& world, glm::vec2 screenSize);
    // The frame's interface: every root canvas laid out and drawn into `list`, which is cleared first.
    static void DrawAll(const World& world, glm::vec2 screenSize, UiDrawList& list);

    [[nodiscard]] std::string_view TypeName() const override { return "Canvas"; }

private:
    glm::vec2 screen_{800.0f, 600.0f};
    Rect safeArea_{{0.0f, 0.0f}, {800.0f, 600.0f}};
};

} // namespace Runtime::UI
