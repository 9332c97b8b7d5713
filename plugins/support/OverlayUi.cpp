/*
 * Builds the canvas, dimming layer and labels that simulated plug-in screens are made of.
 * CreateOverlay starts from CreateOverlayCanvas, adds the shade as the first child and returns the
 * root for the caller to fill.
 */
#include "plugins/support/OverlayUi.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"

namespace NativePlugins {

using namespace Runtime::UI;

Runtime::GameObject& CreateOverlayCanvas(Runtime::World& world, const std::string& name, int sortingOrder) {
    auto& root = CreateUiObject(world, name);
    world.DontDestroyOnLoad(root);
    auto& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.scaleMode = ScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {720.0f, 1280.0f};
    // Weighs width and height equally when the screen's shape differs from 720 x 1280.
    canvas.matchWidthOrHeight = 0.5f;
    return root;
}

Runtime::GameObject& CreateOverlay(Runtime::World& world, const std::string& name, int sortingOrder,
                                   float shade) {
    auto& root = CreateOverlayCanvas(world, name, sortingOrder);
    auto& dim = CreateUiObject(root, "Shade");
    // Spans the parent from corner (0, 0) to corner (1, 1) with no margins, so the dimming follows
    // the canvas size.
    RectOf(dim).layout = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    dim.AddComponent<Image>().colour = {0.0f, 0.0f, 0.0f, shade};
    return root;
}

Text& AddOverlayLabel(Runtime::GameObject& parent, std::string name, const std::string& text,
                      RectLayout layout, float fontSize, glm::vec4 colour, TextAnchor alignment) {
    auto& object = CreateUiObject(parent, std::move(name));
    RectOf(object).layout = layout;
    auto& label = object.AddComponent<Text>();
    label.text = text;
    label.settings.fontSize = fontSize;
    label.settings.alignment = alignment;
    // With rich text off, tags in a caller's text are shown as written.
    label.settings.richText = false;
    label.colour = colour;
    return label;
}

} // namespace NativePlugins
