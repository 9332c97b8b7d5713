// The player's language choice in runs of rovanto whose configuration offers no usable language:
// the stored "localeLang" survives them; a configuration that lists languages but not the stored
// one stores its fallback instead.
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "core/utility/ThreadUtility.h"
#include "core/engine/Application.h"
#include "data/DataService.h"
#include "data/DataTypes.h"
#include "runtime/platform/Folders.h"
#include "runtime/prefs/PreferencesStore.h"
#include "tests/support/FileText.h"
#include "tests/support/PlayerRun.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// "localeLang" as the shipped "Local" container holds it in the store of `folder`.
std::string StoredLanguage(const fs::path& folder) {
    static const bool registered = [] {
        Velmora::RegisterCoreTypes(Velmora::TypeRegistry::Global());
        Velmora::Data::RegisterDataTypes(Velmora::TypeRegistry::Global());
        return true;
    }();
    (void)registered;
    // Reading begins with a new store instance, so the value comes from the folder the program
    // wrote to and not from an earlier call.
    Runtime::PreferencesStore::ResetInstance();
    EXPECT_TRUE(Runtime::PreferencesStore::Instance().Open(folder));
    Runtime::Folders folders;
    folders.data = folders.persistent = folder;
    folders.cache = folder / "cache";
    Runtime::SetCurrentFolders(folders);
    Velmora::Engine::Application::CacheRuntimeValues();
    Velmora::Utility::ThreadUtility::SetMainThreadId();
    auto node = std::make_shared<Velmora::Data::DataConfigNode>();
    // Nothing below asks for a save, so under manual saving the default made by this read is not
    // written into the player's store.
    node->dataContainers.front().savingMode = Velmora::Data::SavingMode::ManualOnly;
    std::string language;
    {
        Velmora::Data::DataService service(Velmora::TypeRegistry::Global());
        service.UseConfigNode(node);
        service.Initialize();
        // "(none)" tells a missing entry from a stored name.
        language = service.GetProperty<std::string>("localeLang", "(none)", "Local")->Value();
        service.Deinitialize();
    }
    // The block above has ended, so the service is gone before the store it used is dropped.
    Runtime::PreferencesStore::ResetInstance();
    return language;
}

TEST(StoredLanguageProgramTest, AGermanChoiceSurvivesRunsWithoutAUsableLanguage) {
    ASSERT_TRUE(fs::exists(Testing::ProgramPath()));
    Testing::PlayerRun run;
    const auto first = run.Run({"--locale", "de_DE"});
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    // The baseline: without a stored "German" the cases below would prove nothing.
    ASSERT_EQ(StoredLanguage(run.Data()), "German");

    struct Case {
        const char* name;
        std::function<void()> edit;
        std::vector<std::string> flags;
        int exitCode;
    };
    // Kept so that each case starts from the same text; the loop writes it back after every run.
    const std::string shipped = run.ConfigText();
    // A failed ASSERT leaves only the lambda, not the test. The file is written last, so in that
    // case the run uses the unedited text.
    const auto withoutLocalization = [&] {
        const auto start = shipped.find("\"localization\": {");
        ASSERT_NE(start, std::string::npos);
        // The node is the document's last: everything from its key to the closing brace goes.
        const auto before = shipped.rfind(',', start);
        // Cutting at the comma before the key avoids a trailing comma, and the added brace closes
        // the document again.
        Testing::WriteFile(run.ConfigFile(), shipped.substr(0, before) + "\n}\n");
    };
    // The exit code differs by case: 2 for the missing folder, 1 for a document cut off after 100
    // characters, and 0 where the configuration is readable but offers no language. The stored
    // choice has to outlive all of them.
    const Case cases[] = {
        {"missing resources folder", [] {}, {"--resources", (run.Data() / "no-such-folder").string()}, 2},
        {"broken config.json", [&] { Testing::WriteFile(run.ConfigFile(), shipped.substr(0, 100)); }, {}, 1},
        {"config without any language", withoutLocalization, {}, 0},
        {"config whose language list is empty",
         [&] {
             std::string text = shipped;
             const auto list = text.find("\"languages\": [");
             ASSERT_NE(list, std::string::npos);
             // Finds the end of the list by its indentation, a bracket after exactly two tabs, so
             // brackets nested deeper do not match.
             const auto end = text.find("\n\t\t]", list);
             ASSERT_NE(end, std::string::npos);
             // The end marker is four characters long, a newline, two tabs and the bracket, so
             // adding 4 takes the bracket out as well.
             text.replace(list, end + 4 - list, "\"languages\": []");
             Testing::WriteFile(run.ConfigFile(), text);
         },
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        const auto outcome = run.Run(c.flags);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
        // Checked after failed runs too: a program that stops early must not have overwritten the
        // choice.
        EXPECT_EQ(StoredLanguage(run.Data()), "German") << outcome.errors;
        Testing::WriteFile(run.ConfigFile(), shipped);
    }

    // A configuration that offers languages, none of them German, keeps the rule: the fallback
    // is stored.
    std::string englishOnly = shipped;
    const auto german = englishOnly.find("\"name\": \"German\"");
    ASSERT_NE(german, std::string::npos);
    // 16 is the length of the searched text: 6 for the quoted key, 2 for the colon and space, 8
    // for the quoted value. Only the name changes; the rest of the record stays.
    englishOnly.replace(german, 16, "\"name\": \"Klingon\"");
    Testing::WriteFile(run.ConfigFile(), englishOnly);
    // The store still says "German", which this list no longer offers, so the fallback replaces
    // it.
    const auto outcome = run.Run();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(StoredLanguage(run.Data()), "English") << outcome.errors;
}

} // namespace
