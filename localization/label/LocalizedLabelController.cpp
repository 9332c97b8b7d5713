/*
 * Turns a label's stored input into a shown string through one update, which the setters trigger
 * by marking the controller dirty. UpdateIfDirty translates and case-converts the text, picks a
 * font, splits the text into measured words, searches for line breaks that shrink it least, and
 * rebuilds the string for the label. The order matters: measuring reads the label's current font,
 * and right-to-left reordering must follow line breaking. If the label or the core is not ready,
 * the dirty flag stays set and a later call does the work. Language changes arrive through
 * observer callbacks and take the same path.
 */
#include "localization/label/LocalizedLabelController.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/Exceptions.h"
#include "core/engine/Application.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/utility/TextUtility.h"
#include "localization/configuration/LocalizationConfigNodeController.h"
#include "runtime/base/Utf8.h"
#include "runtime/text/BidiText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::Localization {

// A shared entry copied into the word list wherever a line ends. The loops that measure, wrap and
// rebuild text test isNewLine before they treat an entry as a word.
const Word Word::NewLine{{}, false, 0, true, 0, false};

namespace {

bool IsWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The length of a markup tag at `at`, 0 when there is none: "<b>", "</b>", "<color=#ff0000>",
// "<color=\"#ff0000\">", "<size=20>" (the forms of "(<\/?\w+>)|(<\w+=(\"?#\w+\"?|\d+)>)").
std::size_t TagLength(std::string_view text, std::size_t at) {
    // Returns the tag's length in bytes, brackets included: "<b>" gives 3 and "<color=#ff0000>"
    // gives 15. Text such as "a < b" gives 0, because no word character follows the bracket, and
    // so does a tag cut off by the end of the text.
    if (text[at] != '<')
        return 0;
    std::size_t i = at + 1;
    const bool closing = i < text.size() && text[i] == '/';
    if (closing)
        ++i;
    const auto word = [&] {
        const std::size_t start = i;
        while (i < text.size() && IsWordChar(text[i]))
            ++i;
        return i > start;
    };
    if (!word() || i >= text.size())
        return 0;
    if (text[i] == '>')
        return i + 1 - at;
    if (closing || text[i] != '=')
        return 0;
    ++i;
    const std::size_t valueStart = i;
    if (i < text.size() && text[i] == '"')
        ++i;
    if (i < text.size() && text[i] == '#') {
        ++i;
        if (!word())
            return 0;
        // The quotes are optional one by one and are not matched as a pair, so a value with only
        // an opening quote still counts.
        if (i < text.size() && text[i] == '"')
            ++i;
    } else {
        // Goes back to before any quote, so a quoted number finds no digit here and is not a tag.
        // "<size=1.5>" fails as well: the digits stop at the dot, where '>' is expected.
        i = valueStart;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == valueStart)
            return 0;
    }
    return i < text.size() && text[i] == '>' ? i + 1 - at : 0;
}

// Drops recognised tags and keeps all other bytes, so "<b>Hi</b>" becomes "Hi". Going byte by byte
// cannot split a character, since '<' never occurs inside a multi-byte UTF-8 sequence.
std::string WithoutMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = TagLength(text, at)) {
            at += length;
        } else {
            out += text[at++];
        }
    }
    return out;
}

bool IsWhiteSpace(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == U'\u0085' || c == U'\u00A0' || c == U'\u1680' ||
           (c >= U'\u2000' && c <= U'\u200A') || c == U'\u2028' || c == U'\u2029' || c == U'\u202F' ||
           c == U'\u205F' || c == U'\u3000';
}

bool Contains(const std::vector<char32_t>& set, char32_t c) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

std::string Encode(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text)
        Runtime::AppendUtf8(out, c);
    return out;
}

// A size of zero fits any box: its ratio is unbounded, never 0/0.
float Ratio(float available, float needed) {
    // For example, 200 available and 400 needed gives 0.5. The infinity for a zero size is
    // harmless, because ResizeScale takes the minimum with 1.
    return needed > 0.0f ? available / needed : std::numeric_limits<float>::infinity();
}

} // namespace

std::string PrepareRightToLeft(std::string_view text) {
    // The empty test must come first, since the category check looks at the character at index 0.
    if (!text.empty() && Utility::TextUtility::IsCharacterRAndAlCat(text, 0))
        return Runtime::ReorderForDisplay("\u200F" + std::string(text));
    return Runtime::ReorderForDisplay(text);
}

LocalizedLabelController::~LocalizedLabelController() {
    // The service was given a raw pointer to this object, so it must be withdrawn before the
    // object goes away.
    Unregister();
}

// --- registration --------------------------------------------------------------------------------

void LocalizedLabelController::Initialize(ILocalizedLabel* label) {
    // Keeps a pointer it does not own. The label's font is recorded now as the preferred one,
    // before an update can replace it on the label.
    label_ = label;
    initialFont_ = label ? label->GetFont() : nullptr;
    usingReplacementFont_ = false;
    Register();
}

void LocalizedLabelController::Deinitialize() {
    Unregister();
}

void LocalizedLabelController::Register() {
    // registered_ is not set here but in the callback OnRegisteredToLanguageChanges. Until that
    // callback has come, each update that reaches Register asks again.
    if (registered_ || !Engine::Application::ApplicationIsPlaying)
        return;
    if (auto* service = Core::Localization())
        service->RegisterILanguageChangeObserver(this);
}

void LocalizedLabelController::Unregister() {
    if (!registered_)
        return;
    if (auto* service = Core::Localization())
        service->UnregisterILanguageChangeObserver(this);
    // Cleared here too, so the flag is right even when the service no longer exists and no
    // callback comes.
    registered_ = false;
}

// --- input ---------------------------------------------------------------------------------------

void LocalizedLabelController::SetText(std::string_view key) {
    // Parameters from earlier calls are kept and will be formatted into the new key's text.
    useNonLocalizedTextInput = false;
    localizedStringKey = std::string(key);
    MarkDirty();
}

void LocalizedLabelController::SetText(std::string_view key, std::span<const std::string> newParameters) {
    // The mode and key must be set before SetParameters, because that call ends in MarkDirty and
    // may draw the label at once.
    useNonLocalizedTextInput = false;
    localizedStringKey = std::string(key);
    SetParameters(newParameters);
}

void LocalizedLabelController::SetText(std::nullptr_t) {
    Log::Warning("Setting null reference as a key. Make sure this was intended!");
    SetText(std::string_view());
}

void LocalizedLabelController::SetNonLocalizedText(std::nullptr_t) {
    Log::Warning("Setting null reference as a text. Make sure this was intended!");
    SetNonLocalizedText(std::string_view());
}

void LocalizedLabelController::SetNonLocalizedText(std::string_view text) {
    useNonLocalizedTextInput = true;
    nonLocalizedText = std::string(text);
    MarkDirty();
}

void LocalizedLabelController::SetNonLocalizedText(std::string_view text,
                                                   std::span<const std::string> newParameters) {
    useNonLocalizedTextInput = true;
    nonLocalizedText = std::string(text);
    SetParameters(newParameters);
}

void LocalizedLabelController::SetParameters(std::span<const std::string> newParameters) {
    // With a, b, c stored, passing only x leaves x, b, c. An empty span changes no parameter but
    // still marks the label dirty.
    for (std::size_t i = 0; i < newParameters.size(); ++i) {
        if (i < parameters.size())
            parameters[i] = newParameters[i];
        else
            parameters.push_back(newParameters[i]);
    }
    MarkDirty();
}

void LocalizedLabelController::SetParameterValue(int index, std::string value) {
    // Must be tested before the cast, which would turn -1 into the largest size_t.
    if (index < 0) {
        Exceptions::Throw(ArgumentException("Index has to be greater than 0", "index"));
        return;
    }
    const auto at = static_cast<std::size_t>(index);
    if (at < parameters.size()) {
        parameters[at] = std::move(value);
    } else {
        // With one parameter stored and index 3, this grows the list to three entries and the push
        // makes it four, so the value lands at index 3.
        parameters.resize(at);
        parameters.push_back(std::move(value));
    }
    MarkDirty();
}

void LocalizedLabelController::MarkDirty() {
    // Set before trying the update, so that the change is remembered when UpdateIfDirty has to
    // return early.
    isDirty_ = true;
    UpdateIfDirty();
}

void LocalizedLabelController::InitialFont(Font font) {
    initialFont_ = std::move(font);
    MarkDirty();
}

void LocalizedLabelController::UseLanguageFontForNonLocalized(bool value) {
    if (value == useLanguageFontForNonLocalized)
        return;
    useLanguageFontForNonLocalized = value;
    MarkDirty();
}

// --- the update ----------------------------------------------------------------------------------

std::string LocalizedLabelController::TranslatedInput() const {
    auto* service = Core::Localization();
    const auto formatError = [&](const FormatException& error) {
        Log::ErrorFormat("Incorrect parameters count ({0}) in label using translated string key \"{1}\". "
                         "FormatException message: {2}",
                         parameters.size(), localizedStringKey, error.what());
    };
    if (useNonLocalizedTextInput) {
        // Without parameters the raw text skips formatting, so braces in it are shown as typed.
        if (parameters.empty())
            return nonLocalizedText;
        try {
            return FormatWithValues(nonLocalizedText, parameters);
        } catch (const FormatException& error) {
            formatError(error);
            return nonLocalizedText;
        }
    }
    // Without a service the key itself is shown, so the label is not left blank.
    if (!service)
        return localizedStringKey;
    if (parameters.empty())
        return service->GetString(localizedStringKey);
    try {
        return service->GetStringFormat(localizedStringKey, parameters);
    } catch (const FormatException& error) {
        // A mismatch between placeholders and parameters is logged and does not stop the update.
        // The translated text is shown with its placeholders unfilled.
        formatError(error);
        return service->GetString(localizedStringKey);
    }
}

void LocalizedLabelController::UpdateIfDirty() {
    // Returning here leaves isDirty_ set. Nothing waits in a queue: the next call that finds the
    // label active and with a font uses whatever input is stored by then.
    if (!isDirty_ || !label_ || !label_->IsActive() || !initialFont_)
        return;
    // Tries again for a controller initialized before the service existed or before the
    // application was playing.
    Register();
    if (!Core::IsInitialized())
        return;
    auto* service = Core::Localization();
    const LanguagePtr active = service ? service->ActiveLanguage() : nullptr;
    const std::string culture =
        active ? active->GetCultureInfo().name : Utility::TextUtility::CurrentCulture();

    // Two forms of the text are kept. The logical form, in reading order, is what gets measured
    // and wrapped; the visual form serves the font check, because Arabic joining can bring in
    // characters that the logical text does not contain.
    const std::string logical = Utility::TextUtility::ToCase(TranslatedInput(), caseFormat, culture);
    const bool rtl = Utility::TextUtility::IsAnyCharacterRightToLeft(logical);
    const std::string visual = rtl ? PrepareRightToLeft(logical) : logical;

    if (!visual.empty()) {
        Font choice;
        // Raw text, or text without an active language, is checked against the characters it
        // holds. Translated text is checked by language instead, and takes the default font when
        // the preferred one does not support that language.
        if ((useNonLocalizedTextInput && !useLanguageFontForNonLocalized) || !active || !service)
            choice = Utility::FontUtility::ValidateText(initialFont_, visual);
        else
            choice = service->FontSupportsLanguage(initialFont_, active)
                         ? initialFont_
                         : Utility::FontUtility::DefaultFont();
        // A null choice leaves the current font in place, and an unchanged one avoids a needless
        // SetFont. Any switch must happen before the measuring below, since Advance and
        // GlyphHeight ask the label for its font.
        if (choice && choice != label_->GetFont()) {
            usingReplacementFont_ = choice != initialFont_;
            label_->SetFont(choice);
        }
    }

    const Paragraph paragraph = GetLogicalStructure(logical, Advance(U' '));
    std::pair<Paragraph, float> wrapped{paragraph, 1.0f};
    if (label_->Resize() && !logical.empty()) {
        const float scale = ResizeScale(paragraph);
        if (scale < 1.0f)
            wrapped = Wrap(paragraph, scale);
    }
    // Measured at scale 1, so the preferred size is that of the wrapped text before shrinking.
    // Text 400 wide shown at scale 0.5 in a box 200 wide still reports 400.
    const auto [width, height] = Bounds(wrapped.first, 1.0f);
    preferredWidth_ = width;
    preferredHeight_ = height;

    std::string text = Build(wrapped.first);
    // Reordering comes after line breaking. If the whole text were reordered first, a break could
    // put the end of a sentence on the upper line.
    if (rtl)
        text = PrepareRightToLeft(text);
    label_->ApplyScale(wrapped.second);
    label_->ShowText(text);
    label_->Updated();
    // Cleared last, so an exception thrown earlier leaves the label dirty and the next call tries
    // again.
    isDirty_ = false;
}

// --- measuring -----------------------------------------------------------------------------------

int LocalizedLabelController::Advance(char32_t c) const {
    const auto font = label_ ? label_->GetFont() : nullptr;
    if (!font)
        return 0;
    // Asks for a size of at least 1, even when the label's font size is 0 or less. A character for
    // which the font has no information counts as zero wide.
    const auto info = font->GetCharacterInfo(c, std::max(1, label_->FontSize()));
    return info ? info->advance : 0;
}

int LocalizedLabelController::GlyphHeight(char32_t c) const {
    const auto font = label_ ? label_->GetFont() : nullptr;
    if (!font)
        return 0;
    const auto info = font->GetCharacterInfo(c, std::max(1, label_->FontSize()));
    return info ? info->Height() : 0;
}

Paragraph LocalizedLabelController::GetLogicalStructure(std::string_view text, int spaceWidth) const {
    spaceWidth_ = spaceWidth;
    Paragraph paragraph;
    // Source lines, empty ones kept.
    std::vector<std::string_view> lines;
    // Cuts at the earliest separator found. On a tie the one listed first wins, so "\r\n" must
    // stand before "\r", or "a\r\nb" would give three lines and not two. Empty text gives one
    // empty line. An empty separator must not be listed: it would match at the start position and
    // the loop would never advance.
    for (std::size_t start = 0;;) {
        std::size_t best = std::string_view::npos, length = 0;
        for (const auto& separator : linesSplitStrings) {
            const auto at = text.find(separator, start);
            if (at < best) {
                best = at;
                length = separator.size();
            }
        }
        lines.push_back(
            text.substr(start, best == std::string_view::npos ? std::string_view::npos : best - start));
        if (best == std::string_view::npos)
            break;
        start = best + length;
    }
    paragraph.lines = static_cast<int>(lines.size());

    const bool richText = label_ && label_->SupportRichText();
    const auto addWord = [&](std::u32string_view raw, bool appendSpace) {
        Word word;
        word.rawLogicalString = Encode(raw);
        word.appendSpace = appendSpace;
        word.isNonWhitespace =
            std::any_of(raw.begin(), raw.end(), [](char32_t c) { return !IsWhiteSpace(c); });
        if (word.isNonWhitespace) {
            // Only the measured copy loses its tags; rawLogicalString keeps them for the rebuilt
            // text. Right-to-left words are measured in their joined, reordered form, because
            // joined Arabic letters can differ in width from separate ones.
            std::string measured = richText ? WithoutMarkup(word.rawLogicalString) : word.rawLogicalString;
            if (Utility::TextUtility::IsAnyCharacterRightToLeft(measured))
                measured = PrepareRightToLeft(measured);
            for (const char32_t c : Runtime::DecodeUtf8(measured)) {
                word.advance += Advance(c);
                word.maxHeight = std::max(word.maxHeight, GlyphHeight(c));
            }
        }
        paragraph.words.push_back(std::move(word));
    };

    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (l > 0)
            paragraph.words.push_back(Word::NewLine);
        // Taken after the line marker is pushed, so the marker is not counted as a word when gaps
        // are added up below.
        const std::size_t firstWord = paragraph.words.size();
        const std::u32string line = Runtime::DecodeUtf8(lines[l]);
        std::size_t s0 = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char32_t c = line[i];
            // An inclusive character stays at the end of its word and asks for no space after it.
            // An exclusive one is dropped and remembered as a space, so a run of them collapses:
            // "a  b" gives the words a and b, rebuilt with one space.
            if (Contains(inclusiveWordSplitChars, c)) {
                addWord(std::u32string_view(line).substr(s0, i + 1 - s0), false);
                s0 = i + 1;
            } else if (Contains(exclusiveWordSplitChars, c)) {
                if (i > s0)
                    addWord(std::u32string_view(line).substr(s0, i - s0), true);
                s0 = i + 1;
            } else if (i + 1 == line.size()) {
                addWord(std::u32string_view(line).substr(s0), true);
            }
        }
        int length = 0;
        const std::size_t count = paragraph.words.size() - firstWord;
        for (std::size_t w = firstWord; w < paragraph.words.size(); ++w)
            length += paragraph.words[w].advance;
        // Three words of width 10 with a space width of 4 give 30 + 2 * 4 = 38.
        if (count > 1)
            length += spaceWidth * static_cast<int>(count - 1);
        paragraph.longestLineLength = std::max(paragraph.longestLineLength, length);
    }
    for (const auto& word : paragraph.words)
        paragraph.longestWordLength = std::max(paragraph.longestWordLength, word.advance);
    return paragraph;
}

float LocalizedLabelController::RealLineHeight() const {
    const auto font = label_ ? label_->GetFont() : nullptr;
    if (!font)
        return 0.0f;
    // Taken at the face's native size, so the configured offset is in native-size units too. The
    // offset is 1 when there is no configuration or the font is not listed in it. Bounds scales
    // the sum to the label's size.
    const float lineHeight = font->LineHeight(font->NativeSize());
    const auto config = Config::ConfigTools::LoadConfig();
    if (!config || !config->ContainsPropertyTreeKey(LocalizationConfigNode::ConfigKey))
        return lineHeight + 1.0f;
    const auto node = config->GetConfigNode<LocalizationConfigNode>(LocalizationConfigNode::ConfigKey);
    const auto* configuration = node ? node->FindFontConfiguration(font) : nullptr;
    return lineHeight + (configuration ? configuration->lineHeightOffset : 1.0f);
}

std::pair<float, float> LocalizedLabelController::Bounds(const Paragraph& paragraph,
                                                         float characterSize) const {
    const auto font = label_ ? label_->GetFont() : nullptr;
    if (!label_ || !font)
        return {0.0f, 0.0f};
    int widest = 0, line = 0;
    for (const auto& word : paragraph.words) {
        if (word.isNewLine) {
            widest = std::max(widest, line);
            line = 0;
        } else if (word.isNonWhitespace) {
            // A width already on the line means a word came before, so a space is added. Words of
            // 30 and 20 with a space of 5 give 55.
            line += word.advance + (line > 0 ? spaceWidth_ : 0);
        }
    }
    widest = std::max(widest, line);
    // Faces are dynamic: advances were measured at the label's size, the line height at the face's own.
    const float p = label_->FontPixelScale() * characterSize;
    const float width = p * static_cast<float>(widest);
    // A line height of 24 at native size 20, shown at size 40 on two lines with spacing 1, gives
    // 24 / 20 * 40 * 2 = 96.
    const float height = p * (RealLineHeight() / static_cast<float>(font->NativeSize())) *
                         static_cast<float>(label_->FontSize()) * static_cast<float>(paragraph.lines) *
                         label_->LineSpacing();
    return {width, height};
}

float LocalizedLabelController::ResizeScale(const Paragraph& paragraph) const {
    if (paragraph.lines == 0 || !label_)
        return 0.0f;
    // A box without width and height has not been placed yet (a stretched label before its
    // canvas's first layout): the text keeps its size until the box is known, instead of
    // shrinking to nothing.
    if (label_->MaximumWidth() <= 0.0f && label_->MaximumHeight() <= 0.0f)
        return 1.0f;
    const auto [width, height] = Bounds(paragraph, 1.0f);
    // The tighter direction decides, and the cap of 1 keeps small text from being enlarged. A box
    // of 200 by 50 and text of 400 by 40 give ratios of 0.5 and 1.25, so the scale is 0.5.
    return std::min({Ratio(label_->MaximumWidth(), width), Ratio(label_->MaximumHeight(), height), 1.0f});
}

void LocalizedLabelController::LineWrap(const Paragraph& source, int target, Paragraph& into) const {
    // Clearing keeps the vector's capacity for the next attempt. The source and the target must be
    // different objects, or this would erase the words still to be read.
    into.words.clear();
    into.longestLineLength = 0;
    into.longestWordLength = source.longestWordLength;
    into.lines = source.words.empty() ? 0 : 1;
    int length = 0, gap = 0;
    for (const auto& word : source.words) {
        if (word.isNewLine) {
            into.words.push_back(word);
            into.longestLineLength = std::max(into.longestLineLength, length);
            length = 0;
            ++into.lines;
            gap = 0;
            continue;
        }
        if (!word.isNonWhitespace)
            continue;
        int x = length + gap;
        // Fills each line greedily. With a target of 100, a line at 60, a gap of 5 and a word of
        // 40, the sum of 105 moves the word to a new line, while exactly 100 would stay.
        if (target < x + word.advance) {
            into.words.push_back(Word::NewLine);
            ++into.lines;
            into.longestLineLength = std::max(into.longestLineLength, length);
            x = 0;
        }
        into.words.push_back(word);
        length = x + word.advance;
        // The space is held back until the next word is placed, so a space at the end of a line
        // adds no width.
        gap = word.appendSpace ? spaceWidth_ : 0;
    }
    into.longestLineLength = std::max(into.longestLineLength, length);
}

std::pair<Paragraph, float> LocalizedLabelController::Wrap(const Paragraph& paragraph, float startingScale) {
    if (wrapMode == WrapMode::NotAllowed)
        return {paragraph, startingScale};
    const float s = ResizeScale(paragraph);
    if (s >= 1.0f)
        return {paragraph, s};
    // Starts just below the present longest line, since a target as wide as that line would leave
    // the breaks as they are.
    int target = paragraph.longestLineLength - 6;
    float best = s;
    Paragraph result = paragraph;
    int misses = 0;
    // Narrowing can make the scale worse before it gets better, as a new line adds height at once.
    // A longest word of 60 allows 11 worse tries since the last improvement, and the 12th ends the
    // search.
    const int allowedMisses = paragraph.longestWordLength / 6 + 1;
    int current = 0;
    for (auto& scratch : scratch_)
        scratch.words.reserve(paragraph.words.size() + 10);
    // Keeps the target wider than the longest word, so LineWrap never has to place a word that
    // cannot fit on a line. The target drops by at least 6 each round, so the loop ends.
    while (paragraph.longestWordLength + 6 < target) {
        Paragraph& wrapped = scratch_[current];
        LineWrap(paragraph, target, wrapped);
        // A narrower target cannot bring the line count down again, so the search stops here. The
        // count includes the breaks already in the source text.
        if (maxWrapLines > 0 && wrapped.lines > maxWrapLines)
            break;
        const float t = ResizeScale(wrapped);
        // Skips targets that would repeat the same breaks. If a target of 100 gives a longest line
        // of 80, everything from 80 to 100 wraps alike, so the next try is 74.
        const int next = std::min(target, wrapped.longestLineLength);
        if (t < best && ++misses > allowedMisses)
            break;
        if (t > best) {
            // This is a copy, so later attempts may overwrite the scratch paragraphs. When no
            // attempt beats the unwrapped scale, the original paragraph is returned with that
            // scale.
            result = wrapped;
            current = 1 - current;
            misses = 0;
            // The scale cannot exceed 1, so the search ends at the first, and therefore widest,
            // tried target that fits at full size.
            if (t >= 1.0f)
                return {result, 1.0f};
            best = t;
        }
        target = next - 6;
    }
    return {result, best};
}

std::string LocalizedLabelController::Build(const Paragraph& paragraph) {
    // Decided once from the first word, and false when the text opens with an empty line.
    // PrepareRightToLeft puts its mark only at the start of the whole text, so the lines after it
    // get theirs here.
    const bool rtlFirst =
        !paragraph.words.empty() && !paragraph.words.front().rawLogicalString.empty() &&
        Utility::TextUtility::IsCharacterRAndAlCat(paragraph.words.front().rawLogicalString, 0);
    std::string text;
    bool wordOnLine = false;
    const Word* previous = nullptr;
    for (const auto& entry : paragraph.words) {
        if (entry.isNewLine) {
            text += rtlFirst ? "\n\u200F" : "\n";
            wordOnLine = false;
        } else {
            // The space belongs between two words on one line. A word that starts a line gets none
            // before it, so a wrap replaces the space with the line break.
            if (wordOnLine && previous && previous->appendSpace)
                text += ' ';
            text += entry.rawLogicalString;
            wordOnLine = true;
        }
        previous = &entry;
    }
    return text;
}

} // namespace Velmora::Localization
