/*
 * Builds interface objects in code, each builder adding to the one before. `Panel` makes a child
 * stretched between two anchors with an image on it, and the windows, buttons and switch images
 * start from it; `Label` makes a stretched, centred text, and `KeyLabel` puts a translating
 * component on top of that. The objects belong to the parent's hierarchy, and callers get
 * references to them. The two font getters share one file lookup rule but load a face each, once,
 * on first use.
 */
#include "game/ui/UiBuild.h"

#include "game/ui/CustomButton.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/text/FontFace.h"
#include "runtime/text/FontLocator.h"
#include "runtime/text/FontTextMetrics.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

namespace Game::UI::Build {

using namespace Runtime::UI;

// These texts draw with the renderer's font 0, so they are measured with that same face; measured
// as monospace, a drawn line spreads or overlaps its letters. Monospace only without the font.
const ITextMetrics* DefaultFontMetrics() {
    // The static is filled on the first call and kept for the rest of the run. A failed load is
    // kept as well, so a font file that turns up later is not picked up.
    static const std::unique_ptr<const Runtime::FontTextMetrics> metrics =
        []() -> std::unique_ptr<const Runtime::FontTextMetrics> {
        const auto file = Runtime::FindFontFile(Runtime::kDefaultFontFile);
        auto face = file ? Runtime::FontFace::Load(*file) : nullptr;
        return face ? std::make_unique<const Runtime::FontTextMetrics>(std::move(face)) : nullptr;
    }();
    return metrics.get();
}

// Returns a reference to a static, so callers may hold on to it. The handle is empty when the file
// is not found, which is why `KeyLabel` tests it before handing it on.
const Velmora::Localization::Font& DefaultFont() {
    static const Velmora::Localization::Font font = []() -> Velmora::Localization::Font {
        const auto file = Runtime::FindFontFile(Runtime::kDefaultFontFile);
        return file ? Runtime::FontFace::Load(*file) : nullptr;
    }();
    return font;
}

Runtime::GameObject& Panel(Runtime::GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                           glm::vec2 anchorMax, glm::vec4 colour) {
    Runtime::GameObject& panel = CreateUiObject(parent, name);
    auto& rect = RectOf(panel);
    rect.layout.anchorMin = anchorMin;
    rect.layout.anchorMax = anchorMax;
    // With the anchors apart, a zero `sizeDelta` makes the panel exactly as large as the anchored
    // part. Anchors (0, 0.5) and (1, 1) give the upper half of the parent at any parent size.
    rect.layout.sizeDelta = {0.0f, 0.0f};
    panel.AddComponent<Image>().colour = colour;
    return panel;
}

Text& Label(Runtime::GameObject& parent, const std::string& name, const std::string& text, float fontSize,
            glm::vec4 colour) {
    Runtime::GameObject& object = CreateUiObject(parent, name);
    auto& rect = RectOf(object);
    rect.layout.anchorMin = {0.0f, 0.0f};
    rect.layout.anchorMax = {1.0f, 1.0f};
    rect.layout.sizeDelta = {0.0f, 0.0f};
    auto& label = object.AddComponent<Text>();
    label.text = text;
    // The metrics pointer is borrowed from the static in `DefaultFontMetrics`, so the text must
    // not free it; it is null without the font file.
    label.metrics = DefaultFontMetrics();
    label.settings.fontSize = fontSize;
    label.settings.alignment = TextAnchor::MiddleCenter;
    label.colour = colour;
    return label;
}

Runtime::GameObject& WindowPanel(Runtime::GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                                 glm::vec2 anchorMax, glm::vec4 colour) {
    Runtime::GameObject& panel = Panel(parent, name, anchorMin, anchorMax, colour);
    panel.AddComponent<CanvasGroup>();
    return panel;
}

Velmora::Localization::Label& KeyLabel(Runtime::GameObject& parent, const std::string& name, const std::string& key,
                                       float fontSize, glm::vec4 colour) {
    // The text starts empty and the key is never put in it directly; the localization component
    // added below is given the key instead.
    Text& text = Label(parent, name, "", fontSize, colour);
    // The label starts when enabled, so it gets its face and key while its object is off.
    Runtime::GameObject& object = text.gameObject();
    object.SetActive(false);
    auto& label = object.AddComponent<Velmora::Localization::Label>();
    if (const auto& font = DefaultFont())
        label.font(font);
    // The cast drops the fraction: a size of 28.5 gives the text 28.5 but the label 28.
    label.DefaultFontSize(static_cast<int>(fontSize));
    label.SetText(key);
    object.SetActive(true);
    return label;
}

CustomButton& KeyButton(Runtime::GameObject& parent, const std::string& name, const std::string& captionKey,
                        glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec4 colour) {
    Runtime::GameObject& object = Panel(parent, name, anchorMin, anchorMax, colour);
    auto& button = object.AddComponent<CustomButton>();
    // The button animates its own rectangle, and the caption is a child of it, so both scale
    // together.
    button.animationTransform = Runtime::Ref<RectTransform>(&RectOf(object));
    KeyLabel(object, "Label", captionKey, 30.0f);
    return button;
}

void StackRow(Runtime::GameObject& row, float height) {
    Runtime::Transform* content = row.transform().parent();
    if (content == nullptr)
        return;
    // The row is already a child of the content, so its index is the child count less one. For the
    // third row with a height of 120 the index is 2: the row goes to y = -250 and the content
    // becomes 360 tall. Inactive children count too, and rows of unequal height would not line up,
    // because the index is multiplied by this row's height.
    const auto index = static_cast<float>(content->childCount() - 1);
    RectOf(row).layout.anchoredPosition = {0.0f, -index * height - 10.0f};
    RectOf(content->gameObject()).layout.sizeDelta.y = (index + 1.0f) * height;
}

std::vector<Sprite> OnOff(const std::string& name) { return {Sprite{name + "_on"}, Sprite{name + "_off"}}; }

Image& SwitchImage(Runtime::GameObject& parent, const std::string& name, glm::vec2 min, glm::vec2 max,
                   Image*& frame) {
    // The search includes inactive objects, so a caption that is switched off is moved as well.
    // With min.y = 0.3 the caption takes the lowest 30% of the button and the image starts where
    // it ends. A parent without a translated caption just gets the image.
    if (auto* caption = parent.GetComponentInChildren<Velmora::Localization::Label>(true)) {
        auto& rect = RectOf(caption->gameObject());
        rect.layout.anchorMin = {0.0f, 0.0f};
        rect.layout.anchorMax = {1.0f, min.y};
    }
    Runtime::GameObject& object = Panel(parent, name, min, max, {0.4f, 0.42f, 0.48f, 1.0f});
    // `Panel` adds an image to what it makes, so `frame` is set here and the dereference below has
    // an image to work on. The icon leaves a margin of 15% on each side, where the frame shows.
    frame = object.GetComponent<Image>();
    return *Panel(object, "Icon", {0.15f, 0.15f}, {0.85f, 0.85f}, {0.2f, 0.75f, 0.3f, 1.0f}).GetComponent<Image>();
}

Button& CaptionButton(Runtime::GameObject& parent, const std::string& name, const std::string& caption,
                      glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec4 colour) {
    Runtime::GameObject& object = Panel(parent, name, anchorMin, anchorMax, colour);
    auto& button = object.AddComponent<Button>();
    // The caption is drawn as given, with no translation; `KeyButton` is the one that takes a key.
    Label(object, "Label", caption, 28.0f);
    return button;
}

} // namespace Game::UI::Build
