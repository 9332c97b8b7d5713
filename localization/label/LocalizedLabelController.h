#pragma once

#include "core/utility/TextCaseFormat.h"
#include "localization/label/ILocalizedLabel.h"
#include "localization/label/Paragraph.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::Localization {

enum class WrapMode : std::int32_t { NotAllowed = 0, Allowed = 1 };

// Turns a label's input (a key or a raw text, with parameters) into the text it shows: translated,
// case-converted, prepared for right-to-left, in a font that has its characters, measured word by
// word and shrunk to fit the box, re-wrapped into more lines when that shrinks it less. It runs
// when something changed (input, font, geometry, language) and only then.
class LocalizedLabelController final : public ILanguageChangeObserver {
public:
    WrapMode wrapMode = WrapMode::NotAllowed;
    bool useNonLocalizedTextInput = false;
    std::string nonLocalizedText;
    bool useLanguageFontForNonLocalized = false;
    std::string localizedStringKey;
    std::vector<std::string> parameters;
    int maxWrapLines = 0; // 0: no limit
    Utility::TextCaseFormat caseFormat = Utility::TextCaseFormat::Raw;
    bool alwaysApplyBiDi = false; // kept for the label; the pipeline decides by the characters
    std::vector<char32_t> inclusiveWordSplitChars{U'\uFF0C', U'\u3002', U'\u3001'};
    std::vector<char32_t> exclusiveWordSplitChars{U' ', U'\n', U'\r', U'\f'};
    std::vector<std::string> linesSplitStrings{"\r\n", "\n", "\r"};

    LocalizedLabelController() = default;
    ~LocalizedLabelController() override;
    LocalizedLabelController(const LocalizedLabelController&) = delete;
    LocalizedLabelController& operator=(const LocalizedLabelController&) = delete;

    void Initialize(ILocalizedLabel* label);
    void Deinitialize();

    void SetText(std::string_view key);
    void SetText(std::nullptr_t); // warns, then uses ""
    void SetNonLocalizedText(std::nullptr_t);
    void SetText(std::string_view key, std::span<const std::string> newParameters);
    void SetNonLocalizedText(std::string_view text);
    void SetNonLocalizedText(std::string_view text, std::span<const std::string> newParameters);
    // Element i replaces parameter i or is appended; later parameters stay.
    void SetParameters(std::span<const std::string> newParameters);
    // A negative index is an argument error; missing lower parameters become "".
    void SetParameterValue(int index, std::string value);
    void MarkDirty();
    void UpdateIfDirty();

    [[nodiscard]] const std::string& localeKey() const { return localizedStringKey; }
    [[nodiscard]] const Font& InitialFont() const { return initialFont_; }
    void InitialFont(Font font);
    [[nodiscard]] bool UseLanguageFontForNonLocalized() const { return useLanguageFontForNonLocalized; }
    void UseLanguageFontForNonLocalized(bool value);
    [[nodiscard]] bool UsingReplacementFont() const { return usingReplacementFont_; }
    [[nodiscard]] bool RegisteredInLocalizationService() const { return registered_; }
    [[nodiscard]] float PreferredWidth() const { return preferredWidth_; }
    [[nodiscard]] float PreferredHeight() const { return preferredHeight_; }
    [[nodiscard]] bool IsDirty() const { return isDirty_; }

    void OnRegisteredToLanguageChanges() override { registered_ = true; }
    void OnUnregisteredFromLanguageChanges() override { registered_ = false; }
    void OnLanguageChanged(const LanguagePtr&) override { MarkDirty(); }
    void OnLanguageChanged(const std::string&) override { MarkDirty(); }

    // The pieces of the update, for the label and its tests.
    [[nodiscard]] Paragraph GetLogicalStructure(std::string_view text, int spaceWidth) const;
    [[nodiscard]] float RealLineHeight() const;
    [[nodiscard]] std::pair<float, float> Bounds(const Paragraph& paragraph, float characterSize) const;
    [[nodiscard]] float ResizeScale(const Paragraph& paragraph) const;
    [[nodiscard]] std::pair<Paragraph, float> Wrap(const Paragraph& paragraph, float startingScale);
    [[nodiscard]] static std::string Build(const Paragraph& paragraph);

private:
    void Register();
    void Unregister();
    [[nodiscard]] std::string TranslatedInput() const;
    [[nodiscard]] int Advance(char32_t c) const;
    [[nodiscard]] int GlyphHeight(char32_t c) const;
    void LineWrap(const Paragraph& source, int target, Paragraph& into) const;

    ILocalizedLabel* label_ = nullptr;
    Font initialFont_;
    bool usingReplacementFont_ = false;
    bool registered_ = false;
    float preferredWidth_ = 0.0f;
    float preferredHeight_ = 0.0f;
    bool isDirty_ = true;
    mutable int spaceWidth_ = 0; // of the last structure measured, used by the bounds and wraps of it
    Paragraph scratch_[2];
};

// Right-to-left text for a drawing loop: U+200F first when the text starts with a right-to-left
// letter, then logical to visual order with Arabic joining.
[[nodiscard]] std::string PrepareRightToLeft(std::string_view text);

} // namespace Velmora::Localization
