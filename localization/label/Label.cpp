/*
 * Connects a localized label to the Text component that draws it. The setters store input in the
 * label or its controller and mark the controller dirty; the controller hands back a font and
 * scale through SetFont and ApplyScale. Awake prepares the element, the first OnEnable initializes
 * the controller, LateUpdate watches the box size, and OnDestroy undoes the initialization. Number
 * content is read from and written to the label's text.
 */
#include "localization/label/Label.h"

#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "runtime/objects/GameObject.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Velmora::Localization {

// Holds a replaceable function that gives the element its font id. While it is empty,
// ApplyElementFont uses id 0.
std::function<std::uint32_t(const Font&)>& Label::FontIds() {
    static std::function<std::uint32_t(const Font&)> ids;
    return ids;
}

Label::Label() = default;

// A copy gets a controller of its own with the same input; it starts uninitialized.
Label::Label(const Label& other)
    : Cloneable(other), ILocalizedLabel(), ILabel(), fitToTransform(other.fitToTransform),
      defaultFontSize_(other.defaultFontSize_), font_(other.font_), metrics_(other.metrics_) {
    // The fields are assigned directly, without the setters and their MarkDirty. A new input field
    // on the controller needs a line here, or copies lose it.
    auto& mine = labelController_;
    const auto& theirs = other.labelController_;
    mine.wrapMode = theirs.wrapMode;
    mine.useNonLocalizedTextInput = theirs.useNonLocalizedTextInput;
    mine.nonLocalizedText = theirs.nonLocalizedText;
    mine.useLanguageFontForNonLocalized = theirs.useLanguageFontForNonLocalized;
    mine.localizedStringKey = theirs.localizedStringKey;
    mine.parameters = theirs.parameters;
    mine.maxWrapLines = theirs.maxWrapLines;
    mine.caseFormat = theirs.caseFormat;
    mine.alwaysApplyBiDi = theirs.alwaysApplyBiDi;
}

Label::~Label() = default;

// Adds the Text component when the object has none, so even a const call such as PreferredWidth
// can change the game object.
Runtime::UI::Text& Label::Element() const {
    auto* element = gameObject().GetComponent<Runtime::UI::Text>();
    return element ? *element : gameObject().AddComponent<Runtime::UI::Text>();
}

// --- lifecycle -----------------------------------------------------------------------------------

void Label::Awake() {
    auto& element = Element();
    element.settings.richText = false;
    element.raycastTarget = false;
    ApplyElementFont();
}

// Initialization happens once, while the dirty check runs on each enable and picks up settings
// changed in between.
void Label::OnEnable() {
    if (!isInitialized_)
        Initialize();
    labelController_.UpdateIfDirty();
}

void Label::Initialize() {
    // A missing font is logged but does not stop the initialization.
    if (!font_)
        Log::ErrorFormat(FontMissingError, name());
    // Recorded here so that the first LateUpdate does not take the initial size for a change.
    size_ = BoxSize();
    DisableEngineResize();
    labelController_.Initialize(this);
    isInitialized_ = true;
}

void Label::DisableEngineResize() {
    if (!fitToTransform)
        return;
    auto& settings = Element().settings;
    settings.horizontalOverflow = Runtime::UI::HorizontalWrapMode::Overflow;
    settings.verticalOverflow = Runtime::UI::VerticalWrapMode::Overflow;
}

// The canvas places rectangles while drawing; a new size shows from the next frame on.
void Label::LateUpdate() {
    if (!font_)
        return;
    if (const glm::vec2 size = BoxSize(); size != size_) {
        size_ = size;
        labelController_.MarkDirty();
    }
}

void Label::OnDestroy() {
    // A label that was never enabled has an uninitialized controller, so there is nothing to undo.
    if (isInitialized_) {
        labelController_.Deinitialize();
        isInitialized_ = false;
    }
}

// An unplaced label with equal anchors and a sizeDelta of 200 by 50 reports 200 by 50. With
// stretched anchors the size depends on the parent, so the empty size is returned until placement.
glm::vec2 Label::BoxSize() const {
    const auto& placed = rectTransform().LocalRectangle();
    const glm::vec2 size = placed.max - placed.min;
    const auto& layout = rectTransform().layout;
    // Not placed yet: a rectangle of fixed size already knows it.
    if (size.x <= 0.0f && size.y <= 0.0f && layout.anchorMin == layout.anchorMax)
        return layout.sizeDelta;
    return size;
}

// --- settings ------------------------------------------------------------------------------------

void Label::DefaultFontSize(int size) {
    if (size == defaultFontSize_)
        return;
    defaultFontSize_ = size;
    labelController_.MarkDirty();
}

// Sets the label's own font, which also becomes the controller's initial font and calls for a
// rebuild. SetFont below does neither of these.
void Label::font(const Font& newFont) {
    if (newFont == font_)
        return;
    font_ = newFont;
    ApplyElementFont();
    labelController_.InitialFont(newFont);
    labelController_.MarkDirty();
}

void Label::SetFont(const Font& newFont) {
    if (newFont == font_)
        return;
    // Raised before the change, so listeners run while font_ is still the old font.
    fontChanged_.Raise(*this);
    font_ = newFont;
    ApplyElementFont();
}

void Label::ApplyElementFont() {
    auto& element = Element();
    // The element gets a raw pointer to metrics that this label keeps alive, so both are replaced
    // together. This must follow each change of font_, or the element keeps measuring with the old
    // font.
    metrics_ = font_ ? std::make_shared<const Runtime::FontTextMetrics>(font_) : nullptr;
    element.metrics = metrics_.get();
    element.font = font_ && FontIds() ? FontIds()(font_) : 0;
}

void Label::Wrapping(WrapMode mode) {
    // The setters return early on an equal value to spare a needless rebuild; Parameters does not
    // compare and marks the controller dirty each time.
    if (mode == labelController_.wrapMode)
        return;
    labelController_.wrapMode = mode;
    labelController_.MarkDirty();
}

void Label::UseNonLocalizedTextInput(bool value) {
    if (value == labelController_.useNonLocalizedTextInput)
        return;
    labelController_.useNonLocalizedTextInput = value;
    labelController_.MarkDirty();
}

void Label::CaseFormat(Utility::TextCaseFormat format) {
    if (format == labelController_.caseFormat)
        return;
    labelController_.caseFormat = format;
    labelController_.MarkDirty();
}

void Label::AlwaysApplyBiDi(bool value) {
    if (value == labelController_.alwaysApplyBiDi)
        return;
    labelController_.alwaysApplyBiDi = value;
    labelController_.MarkDirty();
}

void Label::LocalizedStringKey(std::string_view key) {
    if (key == labelController_.localizedStringKey)
        return;
    labelController_.localizedStringKey = std::string(key);
    labelController_.MarkDirty();
}

void Label::Parameters(std::vector<std::string> parameters) {
    labelController_.parameters = std::move(parameters);
    labelController_.MarkDirty();
}

void Label::ApplyScale(float scale) {
    // Scaling starts from the default size, so repeated calls do not add up. A default of 30 with
    // scale 0.75 gives 22.5, rounded down to 22.
    Element().settings.fontSize = std::floor(static_cast<float>(defaultFontSize_) * scale);
}

float Label::PreferredWidth() const {
    const float own = Element().Layout().preferredSize.x;
    // With fitToTransform the larger of the controller's width and the element's own layout width
    // wins.
    return fitToTransform ? std::max(labelController_.PreferredWidth(), own) : own;
}

float Label::PreferredHeight() const {
    const float own = Element().Layout().preferredSize.y;
    return fitToTransform ? std::max(labelController_.PreferredHeight(), own) : own;
}

// --- content -------------------------------------------------------------------------------------

int Label::IntContent() const {
    const auto& shown = text();
    int value = 0;
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), value);
    // The whole text must be a number: "42" gives 42, but "42 px", "+5", an empty text or a value
    // too large for int gives 0. A result of 0 therefore does not prove that the text was "0".
    return error == std::errc() && end == shown.data() + shown.size() ? value : 0;
}

void Label::IntContent(int value) {
    SetTextDirectly(std::to_string(value));
}

float Label::FloatContent() const {
    const auto& shown = text();
    float value = 0.0f;
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), value);
    // Parsing ignores the locale and expects a point, so "1.5" gives 1.5 while "1,5" stops at the
    // comma and gives 0.
    return error == std::errc() && end == shown.data() + shown.size() ? value : 0.0f;
}

void Label::FloatContent(float value) {
    SetTextDirectly(ToText(value));
}

} // namespace Velmora::Localization
