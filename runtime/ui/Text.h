#pragma once

#include "runtime/ui/Graphic.h"
#include "runtime/ui/TextLayout.h"

#include <cstdint>
#include <string>

namespace Runtime::UI {

// A text element: UTF-8 text, rich-text tags allowed, laid out in its node's rectangle. Fonts
// come from the renderer as a font id and its metrics; without them the text is measured as
// monospace, which is what headless runs and tests use.
class Text final : public Cloneable<Text, Graphic> {
public:
    Text();

    std::string text;
    TextSettings settings; // its colour follows the element's `colour`
    std::uint32_t font = 0;
    const ITextMetrics* metrics = nullptr; // not owned; outlives the element

    // The text as shown (tags removed, truncated lines cut) after the last layout.
    [[nodiscard]] const std::string& ShownText();
    [[nodiscard]] const TextLayoutResult& Layout();

    [[nodiscard]] std::string_view TypeName() const override { return "Text"; }
    void Populate(UiDrawList& list, const DrawContext& context) override;

private:
    // The last layout, kept while text, settings and size stay the same.
    struct Cached {
        std::string text;
        TextSettings settings; // its colour follows the element's `colour`
        glm::vec2 size{-1.0f};
        const ITextMetrics* metrics = nullptr;
        TextLayoutResult result;
    } cached_;
};

} // namespace Runtime::UI
