/*
 * Checks how a language record resolves to a culture, how the localization node looks when read
 * from a document or built from its defaults, and how translations turn into a property tree. The
 * tests share no fixture. The culture test swaps the process-wide device and puts it back itself,
 * and the stored-node test fills the global type registry before it loads a document through the
 * controller.
 */
#include "localization/configuration/Language.h"
#include "localization/configuration/LocalizationConfigNode.h"
#include "localization/configuration/LocalizationConfigNodeController.h"

#include "core/config/ConfigTools.h"
#include "tests/localization/LocalizationTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Velmora::Localization::Language;

TEST(LanguageTests, CulturesComeFromTheTagTheNameTableOrTheInvariantCulture) {
    auto previous = Runtime::CurrentDevice();
    auto device = previous;
    // No row below expects this locale, so the "tr-TR" seen at the end can only have come from the
    // device.
    device.locale = {"tr", "TR"};
    Runtime::SetCurrentDevice(device);
    const struct {
        Language language;
        const char* culture;
    } cases[] = {
        {Language("ChineseTraditional", "", false, ""), "zh-HK"},
        {Language("German", "", false, "de-DE"), "de-DE"},
        {Language("Japanese", "", false, "ja-JP"), "ja-JP"},
        {Language("English", "", false, "xx-QQ"), ""},       // no such culture: invariant
        {Language("English", "", false, "not a tag!"), ""},  // not a tag at all
        {Language("Elvish", "", false, ""), ""},             // not in the table
        {Language("chinesetraditional", "", false, ""), ""}, // the table is case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.name + " / " + c.language.cultureInfoName);
        EXPECT_EQ(c.language.GetCultureInfo().name, c.culture);
    }
    Language absent("French", "", false, "");
    // The flag, not the empty string, sends the lookup to the device: its {"tr", "TR"} is joined
    // to "tr-TR".
    absent.cultureInfoNameIsAbsent = true;
    EXPECT_EQ(absent.CultureInfoName(), "tr-TR");
    EXPECT_EQ(absent.GetCultureInfo().name, "tr-TR");
    // Only non-fatal checks stand above, so a failed one still gets here; an ASSERT would return
    // early and leave the Turkish device to later tests.
    Runtime::SetCurrentDevice(previous);
}

TEST(LanguageTests, TheStoredNodeMarksRecordsWithoutACultureField) {
    Testing::RegisterLocalizationTestTypes();
    // An empty field counts as present, a left-out one as absent; the two records differ in just
    // that.
    Testing::ConfigDocument document(R"({"localization": {"languages": [
        {"name": "English", "cultureInfoName": ""}, {"name": "German"}]}})");
    Velmora::Localization::LocalizationConfigNodeController controller;
    controller.Load(Velmora::Config::ConfigTools::LoadConfig(), false);
    ASSERT_EQ(controller.GetAllLanguages().size(), 2u);
    const auto& languages = controller.ConfigNode()->languages;
    EXPECT_FALSE(languages[0].cultureInfoNameIsAbsent);
    EXPECT_EQ(languages[0].GetCultureInfo().name, "en-US"); // empty field: the table
    EXPECT_TRUE(languages[1].cultureInfoNameIsAbsent);
    // The same object every time, and the one the lookup finds.
    EXPECT_EQ(&controller.GetAllLanguages(), &controller.GetAllLanguages());
    // The lookup ignores case, so "GERMAN" finds the record named "German".
    EXPECT_EQ(controller.GetLanguage("GERMAN"), controller.GetAllLanguages()[1]);
}

TEST(LanguageTests, TheCodeDefaultsHoldOneEnglishLanguageAndTheArialFont) {
    const Velmora::Localization::LocalizationConfigNode node;
    ASSERT_EQ(node.languages.size(), 1u);
    EXPECT_EQ(node.languages[0].name, "English");
    EXPECT_EQ(node.languages[0].cultureInfoName, "en-US");
    ASSERT_EQ(node.fontsConfiguration.size(), 1u);
    EXPECT_EQ(node.fontsConfiguration[0].fontName, "Arial");
    EXPECT_FLOAT_EQ(node.fontsConfiguration[0].lineHeightOffset, 0.94873f);
    EXPECT_EQ(node.Key(), "localization");
    EXPECT_FALSE(node.WantsExternalUpdates());
}

TEST(LanguageTests, TranslationsSerializeAsATreeByLowerCaseLanguage) {
    Velmora::Localization::LanguageTranslationsCollection collection;
    collection.languageTranslations = {
        {"English", {{"play", "Play"}, {"", "dropped"}, {"quit", "Quit"}}},
        {"", {{"play", "nobody's"}}},
        {"ENGLISH", {{"back", "Back"}}},
    };
    // The blank key and the record without a language are dropped. "ENGLISH" lowers to the same
    // name as "English", so its entry joins the first tree and one tree remains.
    const auto tree = collection.Serialize();
    ASSERT_EQ(tree->PropertyTrees().Size(), 1u);
    const auto english = tree->GetPropertyTree("english");
    ASSERT_NE(english, nullptr);
    std::vector<std::string> keys;
    for (const auto& [key, cell] : english->Properties())
        keys.push_back(key + "=" + cell->Value());
    // The order counts too: the merged record's "back" comes after the two cells of the first.
    EXPECT_EQ(keys, (std::vector<std::string>{"play=Play", "quit=Quit", "back=Back"}));
    EXPECT_EQ(Velmora::Localization::ConvertLanguageToConfigString("ChineseSimplified"), "chinesesimplified");
}

} // namespace
