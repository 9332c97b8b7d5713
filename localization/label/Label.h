/*
 * Gives screens one object through which to put translated or raw text into an interface text
 * element. The text, parameter and null overloads shown inline narrow down to a few calls on the
 * owned LocalizedLabelController, which keeps the input and works out the result. The controller
 * then calls back through ILocalizedLabel: it reads box size, font, font size and flags from the
 * label, and hands over the scale and the finished string. Input and output are therefore
 * separate: setters change the controller's state, while ShowText writes the element. The content
 * containers are a third way in and end in the same setters.
 */
#pragma once

#include "core/values/IContentContainer.h"
#include "localization/label/LocalizedLabelController.h"
#include "runtime/text/FontTextMetrics.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiBehaviour.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Velmora::Localization {

// What the game's screens call on a label.
class ILabel {
public:
    virtual ~ILabel() = default;
    // Takes a key to translate, whereas SetTextDirectly takes the characters themselves. The last
    // of the two called decides which input the label uses. Parameters fill the numbered
    // placeholders in either kind of text.
    virtual void SetText(std::string_view localizedStringKey) = 0;
    virtual void SetText(std::string_view key, std::span<const std::string> parameters) = 0;
    virtual void SetText(std::string_view key, const std::string& param1) = 0;
    virtual void SetText(std::string_view key, const std::string& param1, const std::string& param2) = 0;
    virtual void SetText(std::string_view key, const std::string& param1, const std::string& param2,
                         const std::string& param3) = 0;
    virtual void SetTextDirectly(std::string_view text) = 0;
    virtual void SetTextDirectly(std::string_view text, std::span<const std::string> parameters) = 0;
    virtual void SetTextDirectly(std::string_view text, const std::string& param1) = 0;
    virtual void SetTextDirectly(std::string_view text, const std::string& param1,
                                 const std::string& param2) = 0;
    virtual void SetTextDirectly(std::string_view text, const std::string& param1, const std::string& param2,
                                 const std::string& param3) = 0;
    // The index counts from 0. Writing past the end of the list fills the gap with empty strings,
    // so parameters may be set in any order.
    virtual void SetParameter(int index, std::string value) = 0;
    virtual void SetParameters(std::span<const std::string> newParameters) = 0;
    virtual void SetParameters(const std::string& param1) = 0;
    virtual void SetParameters(const std::string& param1, const std::string& param2) = 0;
    virtual void SetParameters(const std::string& param1, const std::string& param2,
                               const std::string& param3) = 0;
};

// The framework's text component: it drives the interface text element on its object (added when
// missing) and leaves every text decision to its LocalizedLabelController. It updates when
// something changes (input, language, font, box size, being enabled); the element's own wrapping
// and best fit stay off while it fits the text to its box.
class Label : public Runtime::Cloneable<Label, Runtime::UI::UiBehaviour>,
              public ILocalizedLabel,
              public ILabel,
              public ContentContainerOf<Label, std::string>,
              public ContentContainerOf<Label, int>,
              public ContentContainerOf<Label, float> {
public:
    static constexpr const char* FontMissingError =
        "Font is missing on label \"{0}\"! Please set default font in the inspector.";

    // The renderer's id for a face, so the element draws with it; unset: font 0.
    static std::function<std::uint32_t(const Font&)>& FontIds();

    // Read through Resize() during an update. When false, the controller neither shrinks nor wraps
    // the text and applies a scale of 1. Assigning this field does not start an update by itself.
    bool fitToTransform = true;

    Label();
    // Has to be written by hand, because the controller member cannot be copied: it holds a
    // pointer to its own label and registers its own address for language changes.
    Label(const Label& other);
    ~Label() override;

    [[nodiscard]] std::string_view TypeName() const override { return "Label"; }
    [[nodiscard]] Runtime::UI::Text& Element() const;
    [[nodiscard]] LocalizedLabelController& Controller() { return labelController_; }

    void SetText(std::string_view key) override { labelController_.SetText(key); }
    // Catches a literal nullptr, which would otherwise convert to a string_view built from a null
    // character pointer, and that is undefined behaviour. The controller logs a warning and goes
    // on with empty text.
    void SetText(std::nullptr_t) { labelController_.SetText(nullptr); }
    void SetTextDirectly(std::nullptr_t) { labelController_.SetNonLocalizedText(nullptr); }
    void SetText(std::string_view key, std::span<const std::string> parameters) override {
        labelController_.SetText(key, parameters);
    }
    // Views the single argument as a list of one without copying it. That holds because the
    // controller copies the strings into its own list before the call returns.
    void SetText(std::string_view key, const std::string& p1) override { SetText(key, std::span(&p1, 1)); }
    void SetText(std::string_view key, const std::string& p1, const std::string& p2) override {
        // A span needs its strings side by side in memory, so the separate arguments are copied
        // into a local array that lives until the call returns.
        const std::string list[] = {p1, p2};
        SetText(key, list);
    }
    void SetText(std::string_view key, const std::string& p1, const std::string& p2,
                 const std::string& p3) override {
        const std::string list[] = {p1, p2, p3};
        SetText(key, list);
    }
    void SetTextDirectly(std::string_view text) override { labelController_.SetNonLocalizedText(text); }
    void SetTextDirectly(std::string_view text, std::span<const std::string> parameters) override {
        labelController_.SetNonLocalizedText(text, parameters);
    }
    void SetTextDirectly(std::string_view text, const std::string& p1) override {
        SetTextDirectly(text, std::span(&p1, 1));
    }
    void SetTextDirectly(std::string_view text, const std::string& p1, const std::string& p2) override {
        const std::string list[] = {p1, p2};
        SetTextDirectly(text, list);
    }
    void SetTextDirectly(std::string_view text, const std::string& p1, const std::string& p2,
                         const std::string& p3) override {
        const std::string list[] = {p1, p2, p3};
        SetTextDirectly(text, list);
    }
    void SetParameter(int index, std::string value) override {
        labelController_.SetParameterValue(index, std::move(value));
    }
    void SetParameters(std::span<const std::string> parameters) override {
        labelController_.SetParameters(parameters);
    }
    void SetParameters(const std::string& p1) override { SetParameters(std::span(&p1, 1)); }
    void SetParameters(const std::string& p1, const std::string& p2) override {
        const std::string list[] = {p1, p2};
        SetParameters(list);
    }
    void SetParameters(const std::string& p1, const std::string& p2, const std::string& p3) override {
        const std::string list[] = {p1, p2, p3};
        SetParameters(list);
    }

    // The text shown; writing it is raw input.
    [[nodiscard]] const std::string& text() const { return Element().text; }
    // Reading back need not give the value written. The getter returns what the element holds,
    // after placeholders, case conversion, line breaks and right-to-left reordering, while this
    // value becomes the controller's raw input.
    void text(std::string_view value) { SetTextDirectly(value); }
    [[nodiscard]] int DefaultFontSize() const { return defaultFontSize_; }
    void DefaultFontSize(int size);
    [[nodiscard]] const Font& font() const { return font_; }
    void font(const Font& newFont);
    [[nodiscard]] WrapMode Wrapping() const { return labelController_.wrapMode; }
    void Wrapping(WrapMode mode);
    [[nodiscard]] bool UseNonLocalizedTextInput() const { return labelController_.useNonLocalizedTextInput; }
    void UseNonLocalizedTextInput(bool value);
    [[nodiscard]] Utility::TextCaseFormat CaseFormat() const { return labelController_.caseFormat; }
    void CaseFormat(Utility::TextCaseFormat format);
    [[nodiscard]] const std::string& LocalizedStringKey() const {
        return labelController_.localizedStringKey;
    }
    void LocalizedStringKey(std::string_view key);
    [[nodiscard]] const std::string& LocaleKey() const { return LocalizedStringKey(); }
    void LocaleKey(std::string_view key) { LocalizedStringKey(key); }
    [[nodiscard]] const std::vector<std::string>& Parameters() const { return labelController_.parameters; }
    void Parameters(std::vector<std::string> parameters);
    // Content read and written as text, as an integer (0 when the text is none) or a number; the
    // same as the label's three content containers.
    [[nodiscard]] int IntContent() const;
    void IntContent(int value);
    [[nodiscard]] float FloatContent() const;
    void FloatContent(float value);

    [[nodiscard]] float PreferredWidth() const;
    [[nodiscard]] float PreferredHeight() const;

    // ILocalizedLabel.
    [[nodiscard]] Event<ILocalizedLabel&>& FontChanged() override { return fontChanged_; }
    // Both sizes start at 0, which the controller takes as a box not placed yet, and it then keeps
    // the text at full size.
    [[nodiscard]] float MaximumWidth() const override { return size_.x; }
    [[nodiscard]] float MaximumHeight() const override { return size_.y; }
    [[nodiscard]] float LineSpacing() const override { return Element().settings.lineSpacing; }
    // Returns the unshrunk size even after a scale has been applied. Measuring from an already
    // shrunk size would make each update shrink the text further.
    [[nodiscard]] int FontSize() const override { return defaultFontSize_; }
    [[nodiscard]] bool Resize() const override { return fitToTransform; }
    // While this is false, the controller keeps the new input and its dirty flag but draws
    // nothing. A later UpdateIfDirty on the active label shows the latest input.
    [[nodiscard]] bool IsActive() const override { return isActiveAndEnabled(); }
    // Also decides how words are measured: with rich text on, recognised tags take no width, and
    // with it off they count as visible characters.
    [[nodiscard]] bool SupportRichText() const override { return Element().settings.richText; }
    [[nodiscard]] bool AlwaysApplyBiDi() const override { return labelController_.alwaysApplyBiDi; }
    void AlwaysApplyBiDi(bool value) override;
    [[nodiscard]] Font GetFont() const override { return font_; }
    void SetFont(const Font& newFont) override;
    [[nodiscard]] int FontStyle() const override { return 0; }
    [[nodiscard]] std::string Context() const override { return name(); }
    // Multiplies the measured width and height. At 1, glyph advances and the box size are compared
    // in the same units.
    [[nodiscard]] float FontPixelScale() const override { return 1.0f; }
    void ApplyScale(float scale) override;
    // Writes the element itself and not through text(value). That setter would turn the finished
    // string into raw input and start another update from within this one.
    void ShowText(const std::string& shown) override { Element().text = shown; }
    // Called after the scale and text are in place but before the controller clears its dirty
    // flag. An override of UpdatedInternal that sets text would therefore enter the update again
    // before this one ends.
    void Updated() override { UpdatedInternal(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;
    // Runs after every finished update.
    virtual void UpdatedInternal() {}

private:
    // The container bases call the private ReadContent and WriteContent overloads below, so they
    // need access to them.
    template <typename, typename> friend class Velmora::ContentContainerOf;
    // Functions cannot be overloaded on return type alone, so each container passes its own Tag
    // type to pick the string, int or float reader. The writers need no tag, since the type of
    // their value tells them apart.
    [[nodiscard]] std::string ReadContent(ContentContainerOf<Label, std::string>::Tag) const {
        return text();
    }
    void WriteContent(std::string value) { SetTextDirectly(value); }
    [[nodiscard]] int ReadContent(ContentContainerOf<Label, int>::Tag) const { return IntContent(); }
    void WriteContent(int value) { IntContent(value); }
    [[nodiscard]] float ReadContent(ContentContainerOf<Label, float>::Tag) const { return FloatContent(); }
    void WriteContent(float value) { FloatContent(value); }

    void Initialize();
    void DisableEngineResize();
    void ApplyElementFont();
    [[nodiscard]] glm::vec2 BoxSize() const;

    // Held by value, so it lives as long as the label. Its address must stay the same while it is
    // registered, because the localization service is given a pointer to it.
    LocalizedLabelController labelController_;
    bool isInitialized_ = false;
    int defaultFontSize_ = 14;
    glm::vec2 size_{0.0f};
    Font font_;
    std::shared_ptr<const Runtime::FontTextMetrics> metrics_;
    Event<ILocalizedLabel&> fontChanged_;
};

} // namespace Velmora::Localization
