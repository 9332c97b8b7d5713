/*
 * Runs the localization service through start-up, lookups, language changes and observer
 * callbacks. Each test builds a LocalizationWorld, whose constructor sets the device locale,
 * supplies the stored language and initializes the service, so a test begins with the start-up
 * choice already made. From there a change goes through SetActiveLanguage, and the tests compare
 * the active language, the stored property and what observers or subscribers were told. Observers
 * are registered by raw pointer, so they have to be alive when the service unregisters them.
 */
#include "localization/LocalizationService.h"

#include "core/diagnostics/CoreException.h"
#include "tests/localization/LocalizationTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Testing::LocalizationDocument;
using Testing::LocalizationWorld;
using Velmora::Localization::LanguagePtr;

TEST(LocalizationServiceTests, StartUpPicksTheStoredTheDeviceOrTheFallbackLanguage) {
    // The default names a language that is not listed, so the choice falls to a name with
    // "English" in it, although French comes first.
    const std::string britishAndFrench = R"({"localization": {"defaultLanguage": "Klingon", "languages": [
        {"name": "French", "cultureInfoName": "fr-FR"}, {"name": "British English", "cultureInfoName": "en-GB"}]}})";
    const std::string frenchOnly = R"({"localization": {"defaultLanguage": "Klingon", "languages": [
        {"name": "French", "cultureInfoName": "fr-FR"}]}})";
    // German is listed and the row's device is German, so only the force flag can explain that
    // Japanese wins.
    const std::string forced =
        R"({"localization": {"forceDefaultLanguage": true, "defaultLanguage": "Japanese",
        "languages": [{"name": "Japanese"}, {"name": "German"}]}})";
    // The device counts only when nothing is stored. With "Elvish" stored on a German device the
    // result is English, the default, and not German. The same holds for "Klingon", which is
    // listed but not supported.
    const struct {
        const char* name;
        std::string document;
        const char* device;
        std::optional<std::string> stored;
        const char* active;
    } cases[] = {
        {"stored choice wins", LocalizationDocument(), "de", "Hebrew", "Hebrew"},
        {"device German, nothing stored", LocalizationDocument(), "de", std::nullopt, "German"},
        {"device Norwegian, not configured", LocalizationDocument(), "nb", std::nullopt, "English"},
        {"unknown stored name", LocalizationDocument(), "de", "Elvish", "English"},
        {"stored unsupported language", LocalizationDocument(), "de", "Klingon", "English"},
        {"stored name in another case", LocalizationDocument(), "en", "ARABIC", "Arabic"},
        {"no default: a name with english", britishAndFrench, "de", std::nullopt, "British English"},
        {"no default, no english: the first", frenchOnly, "de", std::nullopt, "French"},
        {"forced default ignores the device", forced, "de", std::nullopt, "Japanese"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One world per row: its destructor restores the device before the next row sets another.
        LocalizationWorld world(c.document, c.device, c.stored);
        EXPECT_TRUE(world.service.IsInitialized());
        EXPECT_EQ(world.ActiveName(), c.active);
        // In the rows with nothing stored the property exists only if the service asked the source
        // for it, so this proves the request as well as guarding the dereference below.
        ASSERT_NE(world.property, nullptr);
        // A fallback overwrites the stored name; a match ignoring case is kept as stored.
        if (std::string_view(c.name) != "stored name in another case") {
            EXPECT_EQ(world.property->Value(), c.active);
        }
    }
}

TEST(LocalizationServiceTests, WithoutAUsableLanguageTheServiceStartsAndLookupsAnswerTheKey) {
    // A list whose only entry is unsupported has to end like an empty one: initialized, but with
    // no active language.
    for (const char* document :
         {R"({"localization": {"languages": []}})",
          R"({"localization": {"languages": [{"name": "Klingon", "isSupported": false}]}})"}) {
        SCOPED_TRACE(document);
        LocalizationWorld world(document);
        EXPECT_TRUE(world.service.IsInitialized());
        EXPECT_EQ(world.service.ActiveLanguage(), nullptr);
        EXPECT_EQ(world.service.GetString("play"), "play");
        EXPECT_TRUE(world.service.GetAllStrings().empty());
        EXPECT_TRUE(world.service.GetAllLocales().empty());
        std::string value;
        // The out value is filled on failure too. It holds the bare key, and the argument "5"
        // appears nowhere.
        EXPECT_FALSE(world.service.TryGetStringFormat("coins", value, std::vector<std::string>{"5"}));
        EXPECT_EQ(value, "coins");
    }
}

TEST(LocalizationServiceTests, LookupsFallBackToTheKeyOrToDebugTexts) {
    // A hit gives the same text in both modes; the debug setting changes only the text of a miss,
    // not the result. Klingon stands in the document but is unsupported, so the lookup treats it
    // as no language at all.
    const struct {
        const char* key;
        const char* language; // "" : no language
        const char* plain;
        const char* debug;
        bool found;
    } cases[] = {
        {"play", "German", "Spielen", "Spielen", true},
        {"play", "english", "Play", "Play", true},
        {"missing", "German", "missing", "key not found in lang German / missing", false},
        {"play", "Klingon", "play", "language is null / play", false},
        {"", "German", "", "key is empty", false},
    };
    for (const bool debug : {false, true}) {
        // The extra text starts with a comma because it follows the last member of the node.
        LocalizationWorld world(
            LocalizationDocument(debug ? R"(, "returnDebugInfoInLocalizedStrings": true)" : ""));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.key << " in " << c.language << (debug ? " (debug)" : ""));
            std::string value;
            EXPECT_EQ(world.service.TryGetString(c.key, std::string_view(c.language), value), c.found);
            EXPECT_EQ(value, debug ? c.debug : c.plain);
        }
    }
}

TEST(LocalizationServiceTests, FormattedLookupsFillPlaceholdersAndLetFormatErrorsThrough) {
    // Nothing is stored, so the German device makes German the active language.
    LocalizationWorld world(LocalizationDocument(), "de");
    const std::vector<std::string> five{"5"};
    EXPECT_EQ(world.service.GetStringFormat("coins", five), "5 Münzen");
    // Only the English translations hold "broken". Its text uses {1}, while the single argument
    // has index 0, so formatting throws.
    world.service.SetActiveLanguage(std::string_view("English"));
    EXPECT_THROW((void)world.service.GetStringFormat("broken", five), Velmora::FormatException);
}

// Counts registrations and keeps the names of the languages it is told about. Only the LanguagePtr
// overload records; the string overload is left empty, so one change cannot be written down twice.
class RecordingObserver : public Velmora::Localization::ILanguageChangeObserver {
public:
    void OnRegisteredToLanguageChanges() override { ++registered; }
    void OnUnregisteredFromLanguageChanges() override { ++unregistered; }
    void OnLanguageChanged(const LanguagePtr& language) override {
        // Recorded before the hook runs, so the change counts even when the hook unregisters this
        // observer. The language must not be null.
        changes.push_back(language->Name());
        // Calling an empty std::function throws, and most tests set no hook.
        if (onChange)
            onChange();
    }
    void OnLanguageChanged(const std::string&) override {}
    int registered = 0, unregistered = 0;
    std::vector<std::string> changes;
    std::function<void()> onChange;
};

TEST(LocalizationServiceTests, ObserversAndSubscribersHearEachRealChangeOnce) {
    LocalizationWorld world(LocalizationDocument());
    RecordingObserver observer;
    // Registered after start-up, so the first choice of English is not among the recorded changes.
    world.service.RegisterILanguageChangeObserver(&observer);
    std::vector<std::string> events;
    auto connection = world.service.LanguageChanged().Add(
        [&](const LanguagePtr& language) { events.push_back(language->Name()); });

    // Four calls make two changes: "german" and the enum value both lead to the record that is
    // already active, and nobody is told again.
    world.service.SetActiveLanguage(std::string_view("German"));
    world.service.SetActiveLanguage(std::string_view("german")); // the same object again
    world.service.SetActiveLanguage(Velmora::Localization::SystemLanguage::German);
    world.service.SetActiveLanguage(Velmora::Localization::SystemLanguage::Japanese);
    EXPECT_EQ(observer.changes, (std::vector<std::string>{"German", "Japanese"}));
    EXPECT_EQ(events, observer.changes);
    EXPECT_EQ(world.property->Value(), "Japanese");
    EXPECT_EQ(world.service.ActiveLanguage(), world.service.GetAllLanguages()[4]);

    // The observer is declared after the world and so is destroyed first; ending the service here
    // unregisters it while it still exists. The world's destructor then finds the service stopped
    // and does not stop it twice.
    world.service.Deinitialize();
    EXPECT_EQ(observer.registered, 1);
    EXPECT_EQ(observer.unregistered, 1);
}

TEST(LocalizationServiceTests, AnObserverMayRegisterAndUnregisterFromItsCallback) {
    RecordingObserver first, second, late; // outlive the service, which unregisters them at its end
    LocalizationWorld world(LocalizationDocument());
    // The list of observers changes while it is being walked: this hook removes itself and its
    // neighbour and adds a third.
    first.onChange = [&] {
        world.service.UnregisterILanguageChangeObserver(&first);
        world.service.UnregisterILanguageChangeObserver(&second);
        world.service.RegisterILanguageChangeObserver(&late);
    };
    // This hook does not remove its own observer. If it runs first it runs again for Hebrew and
    // registers `late` a second time, and `late` must still hear that change once.
    second.onChange = [&] {
        world.service.UnregisterILanguageChangeObserver(&first);
        world.service.RegisterILanguageChangeObserver(&late);
    };
    world.service.RegisterILanguageChangeObserver(&first);
    world.service.RegisterILanguageChangeObserver(&second);
    world.service.SetActiveLanguage(std::string_view("Arabic"));
    // Whichever ran first unregistered the other: exactly one of them heard the change.
    EXPECT_EQ(first.changes.size() + second.changes.size(), 1u);
    world.service.SetActiveLanguage(std::string_view("Hebrew"));
    // Registered during the Arabic change, `late` hears only the next one.
    EXPECT_EQ(late.changes, std::vector<std::string>{"Hebrew"});
}

TEST(LocalizationServiceTests, UnknownOrUnsupportedLanguagesChangeNothing) {
    LocalizationWorld world(LocalizationDocument());
    // Turns the error for an unknown name into an exception that the next check can catch.
    const Testing::ThrowingExceptions throwing;
    Testing::LogCapture log;
    EXPECT_THROW(world.service.SetActiveLanguage(std::string_view("Elvish")), Velmora::ArgumentException);
    // A language that is not offered, reached some other way.
    const auto klingon = std::make_shared<Velmora::Localization::Language>("Klingon", "", false, "");
    // An object that is not offered is only logged, even while errors are thrown, and the active
    // language stays.
    world.service.SetActiveLanguage(klingon);
    EXPECT_TRUE(log.Contains("Attempting to set language 'Klingon' but it is not defined in Config"));
    EXPECT_EQ(world.ActiveName(), "English");
    // The names keep the document's order, and the unsupported Klingon is left out.
    EXPECT_EQ(world.service.GetAllLanguageNames(),
              (std::vector<std::string>{"English", "German", "Arabic", "Hebrew", "Japanese"}));
}

} // namespace
