/*
 * Checks texts built from a translation key or a raw string, with parameters that may be keys
 * themselves. A text caches its result: setters and MarkDirty cause a rebuild, Value gives the
 * current text, and a batch holds the rebuild back until its outermost end. A setter component in
 * a world passes new texts on through an event and follows the active language. The older member
 * names are checked against the same data.
 */
#include "localization/text/LocalizedText.h"

#include "localization/text/LanguageSelectorAttribute.h"

#include "runtime/objects/World.h"
#include "tests/localization/LocalizationTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Velmora::Core;
using Velmora::Localization::LocalizedEntry;
using Velmora::Localization::LocalizedText;

class LocalizedTextTests : public testing::Test {
protected:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow. The framework member is already built when this body runs.
    LocalizedTextTests() { EXPECT_EQ(framework_.started, true); }
    Testing::StartedFramework framework_;
};

TEST_F(LocalizedTextTests, KeysAndRawTextsAreTranslatedAndFormattedWithTheirParameters) {
    // The second argument false makes "5" a raw text; true, or leaving it out, makes the string a
    // key to translate.
    auto parameters = std::make_shared<std::vector<LocalizedEntry>>(1, LocalizedEntry("5", false));
    LocalizedText text("coins", parameters);
    EXPECT_EQ(text.Value(), "5 coins");
    text.SetLocalizedStringParameter(0, "play"); // a parameter that is a key itself
    EXPECT_EQ(text.Value(), "Play coins");
    text.SetRawString("{0} + {1}");
    // The list has one entry, so setting index 1 makes it longer. The raw pattern itself is not
    // translated, but its first parameter is still the key "play" and follows the language.
    text.SetRawStringParameter(1, "2");
    EXPECT_EQ(text.Value(), "Play + 2");
    Core::Localization()->SetActiveLanguage(std::string_view("German"));
    text.MarkDirty();
    EXPECT_EQ(text.Value(), "Spielen + 2");
    EXPECT_EQ(parameters->size(), 2u); // the list given is the list kept
}

TEST_F(LocalizedTextTests, AFormatErrorIsLoggedAndTheUnformattedTranslationKept) {
    Testing::LogCapture log;
    // The translation asks for parameter 1, the second, while the list holds one, so formatting
    // fails and the pattern is returned as it stands.
    LocalizedText text("broken",
                       std::make_shared<std::vector<LocalizedEntry>>(1, LocalizedEntry("5", false)));
    EXPECT_EQ(text.Value(), "{1} coins");
    EXPECT_TRUE(log.Contains(
        "Incorrect parameters count (1) in LocalizedText using localized string key \"broken\"."));
}

TEST_F(LocalizedTextTests, BatchesRebuildOnceAtTheOutermostEnd) {
    LocalizedText text("play");
    (void)text.Value();
    int dirty = 0, updated = 0;
    auto c1 = text.BecameDirty.Add([&] { ++dirty; });
    auto c2 = text.ValueUpdated.Add([&] { ++updated; });
    // The two begins nest, so the first end leaves the batch open: no update is heard and ToString
    // still gives the cached text. The two setters count as two dirty events, but the last end
    // rebuilds once.
    text.BeginBatchEdit();
    text.BeginBatchEdit();
    text.SetLocalizedStringKey("coins");
    text.SetRawStringParameter(2, "x");
    text.EndBatchEdit();
    EXPECT_EQ(updated, 0);
    EXPECT_EQ(text.ToString(), "Play"); // the old cached text
    text.EndBatchEdit();
    EXPECT_EQ(dirty, 2);
    EXPECT_EQ(updated, 1);
    // Two default entries first: empty keys, whose value is "".
    EXPECT_EQ(text.Parameters(), (std::vector<std::string>{"", "", "x"}));
    EXPECT_EQ(text.ToString(), " coins");
}

TEST_F(LocalizedTextTests, NullInputIsWarnedAboutAndAnEmptyOneUsed) {
    Testing::LogCapture log;
    LocalizedText text("play");
    text.SetLocalizedStringKey(nullptr);
    EXPECT_TRUE(log.Contains("Setting null reference as a key. Make sure this was intended!"));
    text.SetRawString(nullptr);
    EXPECT_TRUE(log.Contains("Setting null reference as a text. Make sure this was intended!"));
    EXPECT_EQ(text.Value(), "");
}

TEST_F(LocalizedTextTests, ASetterPassesEachNewTextOnAndFollowsTheLanguage) {
    Runtime::World world;
    auto& object = world.CreateGameObject("Title");
    auto& setter = object.AddComponent<Velmora::Localization::LocalizedTextSetter>();
    setter.localizedStringKey = "play"; // kept from an older layout
    std::vector<std::string> texts;
    auto connection = setter.textChanged.Add([&](const std::string& t) { texts.push_back(t); });
    // The component sends its first text during the update, so the key and the listener have to be
    // in place before it. The last text is compared, not the number of events.
    world.Update();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Play");
    EXPECT_TRUE(setter.RegisteredInLocalizationService());
    Velmora::Localization::LanguageParam japanese;
    japanese.language = "Japanese";
    Velmora::Localization::LocalizationCommands::SetActiveLanguage(japanese);
    EXPECT_EQ(texts.back(), "\u30D7\u30EC\u30A4");
    // Gone: a later change reaches nothing.
    const auto heard = texts.size();
    // Destroy is followed by CollectDestroyed so that the component is really gone before the
    // language changes.
    world.Destroy(object);
    world.CollectDestroyed();
    Core::Localization()->SetActiveLanguage(std::string_view("English"));
    EXPECT_EQ(texts.size(), heard);
}

TEST_F(LocalizedTextTests, OlderNamesReachTheSameEntryAndParameters) {
    LocalizedEntry entry("5", false);
    // The older names return references to the same fields, so writing through them turns the raw
    // "5" into the key "play".
    entry.isLocaleKey() = true;
    entry.localeKey() = "play";
    EXPECT_TRUE(entry.isValueLocalizedStringKey);
    EXPECT_EQ(entry.localizedStringKey, "play");
    EXPECT_EQ(entry.Value(), "Play");

    Velmora::Localization::LabelContent text("coins");
    EXPECT_EQ(text.labelText().localizedStringKey, "coins");
    EXPECT_TRUE(text.labelTextParams().empty());
    std::vector<Velmora::Localization::LabelText> given{LocalizedEntry("7", false)};
    text.labelTextParams(given);
    given[0].rawString = "8"; // the text keeps a list of its own
    auto read = text.labelTextParams();
    read[0].rawString = "9"; // and hands out a new one
    text.MarkDirty();
    EXPECT_EQ(text.Value(), "7 coins");
    text.labelText(LocalizedEntry("play"));
    EXPECT_EQ(text.ToString(), "7 coins"); // stored, rebuilt only at the next change
    text.MarkDirty();
    EXPECT_EQ(text.Value(), "Play");
}

TEST(LocalizationSelectorAttributes, OfferNoChoicesAtRunTime) {
    using namespace Velmora::Localization;
    const LanguageSelectorAttribute language;
    const LocalizedStringIdentifierSelectorAttribute identifier;
    const LocaleSelectorAttribute locale;
    // The list type is spelled out because the three addresses have different types, from which no
    // common element type can be deduced.
    for (const Velmora::SelectorAttribute* selector :
         std::initializer_list<const Velmora::SelectorAttribute*>{&language, &identifier, &locale})
        EXPECT_TRUE(selector->Elements().empty());
}

} // namespace
