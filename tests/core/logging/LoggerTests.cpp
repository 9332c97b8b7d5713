/*
 * Checks a logger that filters messages by severity, priority and category before passing them to
 * its outputs, and the static logging functions above it. Configurations come from loaders or are
 * added directly; they name an output type and may switch off the built-in output, which writes to
 * the engine log. The tests watch both ends: a recorder collects what a configured output
 * receives, and a sink collects what reaches the engine log. Categories derive from the name of
 * the calling function, so small callers sit in real namespaces. The recorder is shared state,
 * which the fixture renews for each test.
 */
#include "core/logging/Log.h"
#include "core/logging/Logger.h"

#include "runtime/base/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Velmora::FilteredLogger;
using Config::CategoryConfig;

// withContext records which of the two Log overloads was called. The defaulted comparison lets
// tests compare whole lists of lines.
struct Line {
    std::string text;
    Severity severity;
    bool withContext;
    bool operator==(const Line&) const = default;
};

// One shared recorder per test: every configuration naming RecordingOutput writes here.
class RecordingOutput final : public ILoggerOutput {
public:
    // Returned by reference, so the fixture and the tests can replace or clear the shared pointer
    // itself.
    static std::shared_ptr<RecordingOutput>& Instance() {
        static std::shared_ptr<RecordingOutput> instance;
        return instance;
    }
    static const LoggerOutputType Type;
    void Log(std::string_view m, Priority, Severity s, const LogContext&) override {
        lines.push_back({std::string(m), s, true});
    }
    void Log(std::string_view m, Priority, Severity s) override {
        lines.push_back({std::string(m), s, false});
    }
    std::vector<Line> lines;
};
// The function looks up the recorder when an output is created, not when this constant is
// initialised. That lets each test supply its own recorder, and a null one yields no output.
const LoggerOutputType RecordingOutput::Type{"Tests.RecordingOutput", [] {
                                                 return std::static_pointer_cast<ILoggerOutput>(
                                                     RecordingOutput::Instance());
                                             }};

class TestConfig final : public ILoggerOutputConfig {
public:
    // With no arguments the configuration filters nothing by category and switches the built-in
    // output off, so messages then reach the recorder alone.
    explicit TestConfig(std::vector<CategoryConfig> categories = {}, bool disableBuiltIn = true)
        : categories_(std::move(categories)), disableBuiltIn_(disableBuiltIn) {}
    std::string_view TypeName() const override { return "Tests.TestConfig"; }
    // An empty list is reported as null. Otherwise the pointer leads into this object and is valid
    // as long as the configuration lives.
    const std::vector<CategoryConfig>* Categories() const override {
        return categories_.empty() ? nullptr : &categories_;
    }
    Severity TypeFilter() const override { return typeFilter; }
    LoggerOutputType OutputProviderType() const override { return RecordingOutput::Type; }
    bool DisableBuiltInOutput() const override { return disableBuiltIn_; }
    Severity typeFilter = EverySeverity;

private:
    std::vector<CategoryConfig> categories_;
    bool disableBuiltIn_;
};

class TestLoader final : public ILoggerOutputConfigLoader {
public:
    // Inside the parentheses the name means the parameter, which hides the member of the same
    // name.
    explicit TestLoader(std::shared_ptr<ILoggerOutputConfig> config) : config(std::move(config)) {}
    bool AutogenerateCategories() const override { return autogenerate; }
    std::shared_ptr<ILoggerOutputConfig> Load() override { return config; }
    std::shared_ptr<ILoggerOutputConfig> config;
    // Tests change this before they build the logger or raise the change event, since those are
    // the moments after which they expect the new value to hold.
    bool autogenerate = true;
};

// Captures the engine log (the built-in output) for one test.
class EngineLog {
public:
    // The sink keeps the address of this object, so the object must stay in place until the
    // destructor removes the sink.
    EngineLog() { Runtime::SetLogSink(&Sink, this); }
    ~EngineLog() { Runtime::SetLogSink(nullptr, nullptr); }
    std::vector<std::pair<Runtime::LogLevel, std::string>> lines;

private:
    // The sink is a plain function, so the object comes back through the untyped pointer given at
    // registration.
    static void Sink(Runtime::LogLevel level, std::string_view message, void* self) {
        static_cast<EngineLog*>(self)->lines.emplace_back(level, std::string(message));
    }
};

class LoggerTest : public ::testing::Test {
protected:
    // A new recorder for each test keeps lines from leaking between tests. It has to exist before
    // a logger creates its output.
    void SetUp() override { RecordingOutput::Instance() = std::make_shared<RecordingOutput>(); }
    void TearDown() override { RecordingOutput::Instance().reset(); }
    std::vector<Line>& Lines() { return RecordingOutput::Instance()->lines; }
    static std::vector<std::string> Texts(const std::vector<Line>& lines) {
        std::vector<std::string> texts;
        for (const auto& line : lines)
            texts.push_back(line.text);
        return texts;
    }
    EngineLog engine;
};

} // namespace

// Callers in real namespaces and classes, so that categories come from the call site.
namespace Velmora::Data {
// LogSite::Current() is called inside the function, so the site is
// Velmora.Data.DataService.SaveAll and not the test that calls it.
struct DataService {
    static void SaveAll(Logger& logger, Priority priority = 0) {
        logger.Log("data warning", priority, Severity::Warning, LogSite::Current());
    }
};
} // namespace Velmora::Data
namespace Velmora::Audio {
struct AudioService {
    static void Play(Logger& logger) {
        logger.Log("audio warning", 0, Severity::Warning, LogSite::Current());
    }
};
} // namespace Velmora::Audio
struct GlobalClass {
    static void Run(Logger& logger) { logger.Log("global", 0, Severity::Info, LogSite::Current()); }
};

namespace {

TEST_F(LoggerTest, WithoutLoadersEverythingReachesTheEngineLogUnchanged) {
    Logger logger;
    EXPECT_TRUE(logger.AutogenerateCategories());
    EXPECT_EQ(logger.DefaultOutputConfiguration(), nullptr);
    logger.Log("i", 0, Severity::Info, LogSite::Current());
    logger.Log("w", 7, Severity::Warning, LogSite::Current());
    logger.Log("e", 0, Severity::Error, LogSite::Current());
    // Two severities at once match none of the engine log's levels, so this message is missing
    // from the three expected lines.
    logger.Log("combined", 0, Severity::Info | Severity::Error, LogSite::Current());
    using Runtime::LogLevel;
    EXPECT_EQ(engine.lines, (std::vector<std::pair<LogLevel, std::string>>{
                                {LogLevel::Info, "i"}, {LogLevel::Warning, "w"}, {LogLevel::Error, "e"}}));
}

TEST_F(LoggerTest, TheDeepestMatchingCategoryDecides) {
    // The caller in Data matches both entries; the deeper one admits warnings, so its message
    // passes. The caller in Audio matches Velmora alone, which admits errors, so its warning is
    // dropped.
    auto config = std::make_shared<TestConfig>(std::vector<CategoryConfig>{
        {"Velmora", Severity::Error}, {"Velmora.Data", Severity::Warning | Severity::Error}});
    Logger logger({std::make_shared<TestLoader>(config)});
    Velmora::Data::DataService::SaveAll(logger);
    Velmora::Audio::AudioService::Play(logger);
    EXPECT_EQ(Texts(Lines()), std::vector<std::string>{"data warning"});
    EXPECT_TRUE(engine.lines.empty()); // the built-in output is disabled by the configuration
}

TEST_F(LoggerTest, MinimumPriorityOfTheMatchingCategory) {
    auto config =
        std::make_shared<TestConfig>(std::vector<CategoryConfig>{{"Velmora.Data", EverySeverity, 5}});
    Logger logger({std::make_shared<TestLoader>(config)});
    Velmora::Data::DataService::SaveAll(logger, 4);
    EXPECT_TRUE(Lines().empty());
    // The minimum is inclusive: 5 passes where 4 did not.
    Velmora::Data::DataService::SaveAll(logger, 5);
    EXPECT_EQ(Lines().size(), 1U);
}

TEST_F(LoggerTest, AClassWithoutNamespaceMatchesOnlyItsClassName) {
    // Severity::None blocks whatever it matches, so a recorded message proves that the category
    // did not match.
    auto config =
        std::make_shared<TestConfig>(std::vector<CategoryConfig>{{"GlobalClass.Run", Severity::None}});
    Logger logger({std::make_shared<TestLoader>(config)});
    GlobalClass::Run(logger);
    EXPECT_EQ(Lines().size(), 1U); // "GlobalClass.Run" is no category of this caller
    auto byClass = std::make_shared<TestConfig>(std::vector<CategoryConfig>{{"GlobalClass", Severity::None}});
    logger.RemoveConfig(config);
    logger.AddConfig(byClass);
    GlobalClass::Run(logger);
    // The count is still 1 because the class name does match and the second message was blocked.
    EXPECT_EQ(Lines().size(), 1U);
}

TEST_F(LoggerTest, CategoriesAreTakenOnlyWhenAutogenerated) {
    auto config = std::make_shared<TestConfig>(std::vector<CategoryConfig>{{"Velmora.Data", Severity::None}});
    auto loader = std::make_shared<TestLoader>(config);
    // Set before the logger is built. The filter for Velmora.Data would block the message, but it
    // is not applied without generated categories.
    loader->autogenerate = false;
    Logger logger({loader});
    EXPECT_FALSE(logger.AutogenerateCategories());
    Velmora::Data::DataService::SaveAll(logger);
    EXPECT_EQ(Lines().size(), 1U);
}

TEST_F(LoggerTest, AddingTheSameConfigurationTwiceWarnsOnce) {
    Logger logger;
    // The built-in output stays on, so the warning can be checked in both places.
    auto config = std::make_shared<TestConfig>(std::vector<CategoryConfig>{}, false);
    logger.AddConfig(config);
    logger.AddConfig(config);
    EXPECT_EQ(logger.OutputConfigurations().size(), 2U); // the built-in one and this one
    ASSERT_EQ(engine.lines.size(), 1U);
    EXPECT_EQ(engine.lines[0].second, "You are trying to load already loaded config.");
    // The warning goes out through the logger's own outputs, so the configuration in question
    // receives it as well.
    EXPECT_EQ(Texts(Lines()), std::vector<std::string>{"You are trying to load already loaded config."});
}

TEST_F(LoggerTest, RemovingTheOnlyDisablingConfigurationBringsTheBuiltInOutputBack) {
    Logger logger;
    auto disabling = std::make_shared<TestConfig>();
    logger.AddConfig(disabling);
    // While a configuration disables the built-in output, this returns that configuration's entry;
    // after its removal it returns the built-in one.
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, disabling);
    logger.Log("only recorded", 0, Severity::Info, LogSite::Current());
    logger.RemoveConfig(disabling);
    logger.Log("engine again", 0, Severity::Info, LogSite::Current());
    EXPECT_EQ(Texts(Lines()), std::vector<std::string>{"only recorded"});
    ASSERT_EQ(engine.lines.size(), 1U);
    EXPECT_EQ(engine.lines[0].second, "engine again");
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config->TypeName(),
              "Velmora.FilteredLogger.DefaultOutputConfig");
}

TEST_F(LoggerTest, ConfigurationsOfOneOutputTypeShareTheOutput) {
    Logger logger;
    auto first = std::make_shared<TestConfig>(std::vector<CategoryConfig>{}, false);
    auto second = std::make_shared<TestConfig>(std::vector<CategoryConfig>{}, false);
    logger.AddConfig(first);
    RecordingOutput::Instance() = nullptr; // a second creation would give no output
    logger.AddConfig(second);
    const auto entries = logger.OutputConfigurations();
    // The built-in entry comes first, so the two added ones are at 1 and 2.
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_NE(entries[1]->output, nullptr);
    EXPECT_EQ(entries[1]->output, entries[2]->output);
}

TEST_F(LoggerTest, DuplicateCategoriesWarnAndTheFirstWins) {
    Logger logger;
    // The duplicates contradict each other, None against EverySeverity, so the surviving filter
    // shows which of them was kept.
    auto config = std::make_shared<TestConfig>(std::vector<CategoryConfig>{
        {"Velmora", EverySeverity}, {"Velmora.Data", Severity::None}, {"Velmora.Data", EverySeverity}});
    logger.AddConfig(config);
    ASSERT_EQ(engine.lines.size(), 1U);
    EXPECT_EQ(
        engine.lines[0].second,
        "Output config 'Tests.TestConfig' contains duplicate categories:\nVelmora.Data\nFirst found category "
        "will "
        "be used and duplicates will be removed. Remove duplicates from config to get rid of this warning.");
    const auto entry = logger.OutputConfigurations().back();
    ASSERT_EQ(entry->sortedCategories.size(), 2U);
    // The deeper category is sorted first although it was listed second, so a search from the
    // front meets the most specific match before the general one.
    EXPECT_EQ(entry->sortedCategories[0].category, "Velmora.Data");
    EXPECT_EQ(entry->sortedCategories[0].logTypeFilter, Severity::None);
    EXPECT_EQ(entry->sortedCategories[1].category, "Velmora");
}

TEST_F(LoggerTest, NothingIsFormattedOrBuiltWhenNoOutputAccepts) {
    auto config = std::make_shared<TestConfig>();
    // Admits errors alone, so the Info and Warning messages below have no taker.
    config->typeFilter = Severity::Error;
    Logger logger({std::make_shared<TestLoader>(config)});
    int built = 0;
    struct Counted {
        int* count;
        // Counts through a pointer, because the method is const and the count must be visible in
        // the test.
        std::string ToString() const { return std::to_string(++*count); }
    };
    const Counted counted{&built};
    const std::array args{Velmora::FormatArg::Of(counted)};
    logger.LogFormat({"{0}", args}, 0, Severity::Info, LogSite::Current());
    logger.Log([&] { return std::to_string(++built); }, 0, Severity::Warning, LogSite::Current());
    EXPECT_EQ(built, 0);
    logger.LogFormat({"value {0}", args}, 0, Severity::Error, LogSite::Current());
    EXPECT_EQ(built, 1);
    // The 1 is the counter itself, so the accepted message was formatted exactly once.
    EXPECT_EQ(Texts(Lines()), std::vector<std::string>{"value 1"});
}

TEST_F(LoggerTest, AnEmptyContextWritesTheMessageOnce) {
    Logger logger({std::make_shared<TestLoader>(std::make_shared<TestConfig>())});
    // The object serves just for its address; the context needs something to point to.
    const int object = 0;
    logger.Log("no object", 0, Severity::Info, LogContext{}, LogSite::Current());
    logger.Log("with object", 0, Severity::Info, LogContext{&object, "object"}, LogSite::Current());
    EXPECT_EQ(Lines(), (std::vector<Line>{{"no object", Severity::Info, false},
                                          {"with object", Severity::Info, true}}));
}

TEST_F(LoggerTest, ALoaderChangeRebuildsItsConfiguration) {
    auto config = std::make_shared<TestConfig>();
    auto loader = std::make_shared<TestLoader>(config);
    Logger logger({loader});
    auto replacement = std::make_shared<TestConfig>(std::vector<CategoryConfig>{}, false);
    // Changed before the event is raised, because the logger asks the loader again while handling
    // it.
    loader->autogenerate = false;
    // The new configuration comes first and the old one second.
    loader->LoggerOutputConfigChangedFrom.Raise(replacement, config);
    EXPECT_FALSE(logger.AutogenerateCategories());
    const auto entries = logger.OutputConfigurations();
    ASSERT_EQ(entries.size(), 2U); // the built-in output is back beside the replacement
    EXPECT_EQ(entries[1]->config, replacement);
    // Replacing a configuration with itself must neither lose it nor add it twice.
    loader->LoggerOutputConfigChangedFrom.Raise(replacement, replacement);
    EXPECT_EQ(logger.OutputConfigurations().size(), 2U);
}

// The qualified name is the expected result of the first check and the input of the second, so the
// two steps fail independently.
struct SignatureCase {
    const char* signature;
    const char* qualified;
    std::vector<std::string> categories;
};

class Signatures : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(Signatures, GiveTheCallersCategories) {
    const auto& c = GetParam();
    EXPECT_EQ(LogSite::QualifiedName(c.signature), c.qualified);
    EXPECT_EQ(LogSite::Named(c.qualified).Categories(), c.categories);
}

// Return type, parameters, template arguments, qualifiers, lambdas and unnamed namespaces drop out
// of the name. The harder rows have a space inside the return type's template arguments, and an
// operator whose < opens no argument list.
INSTANTIATE_TEST_SUITE_P(
    Table, Signatures,
    ::testing::Values(
        SignatureCase{
            "void Velmora::Data::DataService::SaveAll(int)",
            "Velmora.Data.DataService.SaveAll",
            {"Velmora", "Velmora.Data", "Velmora.Data.DataService", "Velmora.Data.DataService.SaveAll"}},
        SignatureCase{
            "const char* A::B::C<T>::G() const [with T = int]", "A.B.C.G", {"A", "A.B", "A.B.C", "A.B.C.G"}},
        SignatureCase{"A::B::C<int>::F(int)::<lambda()>", "A.B.C.F", {"A", "A.B", "A.B.C", "A.B.C.F"}},
        SignatureCase{
            "std::vector<int, std::allocator<int> > A::B::List()", "A.B.List", {"A", "A.B", "A.B.List"}},
        SignatureCase{"const char* A::B::{anonymous}::H()", "A.B.H", {"A", "A.B", "A.B.H"}},
        SignatureCase{"bool A::B::D::operator<(const A::B::D&) const",
                      "A.B.D.operator<",
                      {"A", "A.B", "A.B.D", "A.B.D.operator<"}},
        SignatureCase{"int main()", "main", {"main"}}));

TEST(Log, FormatsWritesAndReportsThroughTheSingleLogger) {
    // This test has no fixture, so it needs a capture of its own, set up before the first message.
    EngineLog engine;
    EXPECT_TRUE(Velmora::Log::IsCreated());
    Velmora::Log::InfoFormat("{0} of {1}", 1, 2);
    // The leading number is the priority, not a format argument. A bool is written with a capital
    // letter.
    Velmora::Log::WarningFormat(3U, "{0}", true);
    Velmora::Log::Error(42);
    // A callable is run to produce the message, and its result is what gets written.
    Velmora::Log::Info([] { return std::string("built"); });
    // Reaches the same engine log as the calls above, in order with them.
    Velmora::LogEvents::Warning("event");
    using Runtime::LogLevel;
    EXPECT_EQ(engine.lines, (std::vector<std::pair<LogLevel, std::string>>{{LogLevel::Info, "1 of 2"},
                                                                           {LogLevel::Warning, "True"},
                                                                           {LogLevel::Error, "42"},
                                                                           {LogLevel::Info, "built"},
                                                                           {LogLevel::Warning, "event"}}));
    EXPECT_TRUE(Velmora::Log::CanDisplayLog(Severity::Info));
}

} // namespace
