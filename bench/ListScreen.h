/*
 * Builds a canvas with one column and adds rows until the element count reaches the requested
 * number. Rows share their structure and sizes and differ only in name, label number and fill
 * amount, so the same request gives the same screen each time. Each child is created under its
 * parent, then given its size and components where it needs them.
 */
#pragma once

#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <string>

namespace Bench {

// A list screen of about `elements` elements (rounded up to whole rows): a column of rows, each a
// row layout of a background, an icon, a label, a button and a fill bar, and their children; ten
// elements a row. On a 1080 x 2340 screen scaled from 1080 x 1920.
inline Runtime::UI::Canvas& BuildListScreen(Runtime::World& world, int elements) {
    using namespace Runtime::UI;
    auto& root = CreateUiObject(world, "Canvas");
    auto* canvas = &root.AddComponent<Canvas>();
    canvas->scaleMode = ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1080, 1920};
    canvas->SetScreen({1080, 2340});
    auto& column = CreateUiObject(root, "Column");
    RectOf(column).layout = {{0, 0}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}};
    auto& vertical = column.AddComponent<VerticalLayoutGroup>();
    vertical.spacing = 4;
    vertical.childControlWidth = vertical.childForceExpandWidth = true;
    // The canvas and the column are already counted. A request for 100 goes from 2 to 102 in ten
    // rows, and a request for 2 or less makes no rows.
    int count = 2;
    for (int r = 0; count < elements; ++r) {
        std::string name = "Row";
        name += std::to_string(r);
        auto& row = CreateUiObject(column, std::move(name));
        RectOf(row).layout.sizeDelta = {1000, 36};
        row.AddComponent<Image>();
        auto& horizontal = row.AddComponent<HorizontalLayoutGroup>();
        horizontal.padding = {8, 8, 2, 2};
        horizontal.spacing = 6;
        horizontal.childAlignment = TextAnchor::MiddleLeft;
        ++count;
        auto& icon = CreateUiObject(row, "Icon");
        RectOf(icon).layout.sizeDelta = {32, 32};
        icon.AddComponent<Image>();
        auto& label = CreateUiObject(row, "Label");
        RectOf(label).layout.sizeDelta = {400, 32};
        // This is a reference to the component's own string, so the row number appended below
        // reaches the label without a second assignment.
        auto& text = label.AddComponent<Text>().text;
        text = "<color=#FFCC00>Vehicle</color> number ";
        text += std::to_string(r);
        auto& button = CreateUiObject(row, "Buy");
        RectOf(button).layout.sizeDelta = {160, 32};
        button.AddComponent<Image>();
        button.AddComponent<Button>();
        auto& caption = CreateUiObject(button, "Caption");
        RectOf(caption).layout = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
        caption.AddComponent<Text>().text = "Buy";
        auto& bar = CreateUiObject(row, "Bar");
        RectOf(bar).layout.sizeDelta = {200, 12};
        auto& fill = bar.AddComponent<Image>();
        fill.type = ImageType::Filled;
        fill.fillMethod = FillMethod::Radial360;
        // The fill goes from 0.3 in row 0 to 0.79 in row 49 and starts again at row 50, so it
        // stays below 1 on a list of any length.
        fill.SetFillAmount(0.3f + 0.01f * static_cast<float>(r % 50));
        auto& glow = CreateUiObject(bar, "Glow");
        RectOf(glow).rotationZ = 15.0f;
        glow.AddComponent<Image>();
        auto& badge = CreateUiObject(row, "Badge");
        RectOf(badge).layout.sizeDelta = {24, 24};
        badge.AddComponent<Image>();
        auto& dot = CreateUiObject(badge, "Dot");
        dot.AddComponent<Image>();
        auto& shade = CreateUiObject(row, "Shade");
        shade.AddComponent<CanvasGroup>().alpha = 0.8f;
        // Counts the nine objects made below the row, from icon to shade; the row counted itself
        // above. Adding or removing a child means changing this number too, or the total drifts
        // from the request.
        count += 9;
    }
    return *canvas;
}

} // namespace Bench
