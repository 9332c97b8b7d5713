/*
 * Checks how the log filter settings of one config node become the configuration that a logger
 * runs with. A scoped ConfigDocument holds JSON text, LoggerConfiguratorOutputLoader turns it into
 * a severity filter, an output type and a category list, and a Logger built on that loader shows
 * which lines get through. The loader keeps its last result in static state, so the tests that use
 * it directly share a fixture that resets it. The document has to exist before the loader or the
 * service reads it.
 */
#include "core/logging/Logger.h"
#include "core/logging/configurator/LoggerConfiguratorConfigNode.h"
#include "core/logging/configurator/LoggerConfiguratorOutputLoader.h"
#include "core/logging/configurator/LoggerConfiguratorService.h"
#include "tests/support/ConfigDocument.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmora::FilteredLoggerConfigurator {
namespace {

using FilteredLogger::LogSite;
using FilteredLogger::Severity;

constexpr std::string_view NodeKey = "Velmora.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode, Core";

// Wraps the JSON of a node into a whole document with NodeKey as its one key. The node text is
// pasted in as it stands, so it must be valid JSON itself. Full documents and patches are both
// built this way.
std::string Document(std::string_view node) {
    return std::string(R"({")") + std::string(NodeKey) + R"(": )" + std::string(node) + "}";
}

// Keeps the list order, so one comparison checks both which categories were merged and in what
// sequence.
std::vector<std::string> Names(const std::vector<FilteredLogger::Config::CategoryConfig>& categories) {
    std::vector<std::string> names;
    for (const auto& category : categories)
        names.push_back(category.category);
    return names;
}

class LoggerConfiguratorTest : public ::testing::Test {
protected:
    // Resetting in the destructor also covers a test body that a failed ASSERT has left early.
    // Without it the config published by one test could be seen by the next.
    ~LoggerConfiguratorTest() override { LoggerConfiguratorOutputLoader::Reset(); }
};

TEST_F(LoggerConfiguratorTest, WithoutANodeOnlyWarningsAndErrorsReachTheEngineLog) {
    const Testing::ConfigDocument document("{}");
    LoggerConfiguratorOutputLoader loader;
    const auto config = loader.Load();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->TypeFilter(), Severity::Warning | Severity::Error);
    EXPECT_EQ(config->OutputProviderType(), FilteredLogger::Output::EngineOutput::Type);
    EXPECT_TRUE(config->DisableBuiltInOutput());
    ASSERT_NE(config->Categories(), nullptr);
    EXPECT_TRUE(config->Categories()->empty());
    EXPECT_TRUE(loader.AutogenerateCategories());
    // Load also publishes its result: the static accessor hands back the very object that was
    // returned.
    EXPECT_EQ(LoggerConfiguratorOutputLoader::LoggerOutputConfig(), config);

    Testing::LogCapture log;
    FilteredLogger::Logger logger({std::make_shared<LoggerConfiguratorOutputLoader>()});
    // No entry exists for the category Tests, so the general filter decides. Info lies outside
    // Warning | Error and is dropped.
    logger.Log("an info", 0, Severity::Info, LogSite::Named("Tests"));
    logger.Log("a warning", 0, Severity::Warning, LogSite::Named("Tests"));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"a warning"}));
}

// Filters are written as bit values in the JSON: 1 reads back as Info and 4 as Error.
TEST_F(LoggerConfiguratorTest, TheNodeCombinesItsCategoriesAndResolvesItsOutput) {
    const Testing::ConfigDocument document(Document(R"({
        "releaseBuildFilterSettings": {"outputType": "Velmora.FilteredLogger.Output.ConsoleOutput", "typeFilter": 1,
                                       "autogenerateCategories": false},
        "predefinedCategories": {"name": "Predefined Categories", "categories": [{"category": "Velmora"}]},
        "customCategories": [{"category": "Game.UI", "logTypeFilter": 4}],
        "groupedCategories": [{"name": "A", "categories": [{"category": "Sdk"}, {"category": "Sdk.Ads"}]},
                              {"name": "B", "categories": [{"category": "Store"}]}]
    })"));
    LoggerConfiguratorOutputLoader loader;
    const auto config = loader.Load();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->TypeFilter(), Severity::Info);
    EXPECT_EQ(config->OutputProviderType(), FilteredLogger::Output::ConsoleOutput::Type);
    EXPECT_FALSE(loader.AutogenerateCategories());
    // The merged list runs predefined, custom, then the groups in document order. Group names such
    // as A and B do not appear in it.
    EXPECT_EQ(Names(*config->Categories()),
              (std::vector<std::string>{"Velmora", "Game.UI", "Sdk", "Sdk.Ads", "Store"}));
    // Index 1 is Game.UI, the one entry that brings its own filter, which has to survive the
    // merge.
    EXPECT_EQ(config->Categories()->at(1).logTypeFilter, Severity::Error);
}

TEST(BuildFilterSettingsTest, OutputTypesResolveByCurrentAndFormerNames) {
    const Testing::ConfigDocument document("{}"); // registers the framework's types
    // Makes the second name an alias, so settings saved under it still find the console output.
    TypeRegistry::Global().AddFormerTypeName("Velmora.FilteredLogger.Output.ConsoleOutput",
                                             "Tests.Logging.OldConsoleOutput");
    struct Case {
        const char* outputType;
        FilteredLogger::LoggerOutputType expected;
    };
    const Case cases[] = {
        {"Velmora.FilteredLogger.Output.EngineOutput", FilteredLogger::Output::EngineOutput::Type},
        {"Tests.Logging.OldConsoleOutput", FilteredLogger::Output::ConsoleOutput::Type},
        {"", {}},
        {"Tests.Logging.NoSuchOutput", {}},
    };
    // An empty or unknown name is no error: it yields the name of a default LoggerOutputType. The
    // types are compared by name alone.
    for (const Case& c : cases) {
        BuildFilterSettings settings;
        settings.outputType = c.outputType;
        EXPECT_EQ(settings.OutputProviderType().name, c.expected.name) << c.outputType;
    }
    // Setting a type stores its current name, even though a former one is registered for it as
    // well.
    BuildFilterSettings settings;
    settings.OutputProviderType(FilteredLogger::Output::ConsoleOutput::Type);
    EXPECT_EQ(settings.outputType, "Velmora.FilteredLogger.Output.ConsoleOutput");
}

// One logger lives through both patches and is never rebuilt, so new settings must reach it
// through its loader. At first both lines are dropped: the default filter stops the info, and the
// category's own filter of 0 stops the warning.
TEST_F(LoggerConfiguratorTest, ALoggerFollowsPatchesOfTheNode) {
    const Testing::ConfigDocument document(
        Document(R"({"customCategories": [{"category": "Tests.Quiet", "logTypeFilter": 0}]})"));
    Testing::LogCapture log;
    FilteredLogger::Logger logger({std::make_shared<LoggerConfiguratorOutputLoader>()});
    // Each call writes one line that depends on the general filter and one that depends on the
    // entry for Tests.Quiet, so the number of captured lines tells which setting took effect.
    const auto write = [&logger](const char* text) {
        logger.Log(text, 0, Severity::Info, LogSite::Named("Tests.Loud"));
        logger.Log(text, 0, Severity::Warning, LogSite::Named("Tests.Quiet"));
    };
    write("before");
    // Filter 7 lets the info of Tests.Loud through. Tests.Quiet keeps its own 0, which wins over
    // the general filter, so this round adds one line.
    Config::ConfigTools::ApplyPatch(Document(R"({"releaseBuildFilterSettings": {"typeFilter": 7}})"), false,
                                    document.Config());
    write("after severities");
    // Now both lines pass. The info still does because this patch leaves the earlier typeFilter of
    // 7 in place.
    Config::ConfigTools::ApplyPatch(
        Document(R"({"customCategories": [{"category": "Tests.Quiet", "logTypeFilter": 7}]})"), false,
        document.Config());
    write("after categories");
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"after severities", "after categories", "after categories"}));
}

TEST(LoggerConfiguratorServiceTest, StartsAtOnceAndPublishesTheLoadedNode) {
    // Everything to the engine log, as without a node, since the loader stays with the logger.
    const Testing::ConfigDocument document(
        Document(R"({"releaseBuildFilterSettings": {"typeFilter": 2147483647}})"));
    LoggerConfiguratorService service;
    bool succeeded = false;
    // Connected before Initialize, because the signal fires during that call; a later subscriber
    // would miss it. The test runs no frame in between.
    const ScopedConnection connection = service.InitializationSucceeded().Add([&] { succeeded = true; });
    service.Initialize();
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(service.IsInitialized());
    ASSERT_NE(service.LoggerOutputConfig(), nullptr);
    // 2147483647 has all 31 value bits of an int set and reads back as EverySeverity.
    EXPECT_EQ(service.LoggerOutputConfig()->TypeFilter(), FilteredLogger::EverySeverity);
    service.Deinitialize();
    EXPECT_FALSE(service.IsInitialized());
}

} // namespace
} // namespace Velmora::FilteredLoggerConfigurator
