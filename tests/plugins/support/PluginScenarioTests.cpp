/*
 * Checks how scenario JSON becomes scripted plug-in answers and how bad input is reported. Parsing
 * takes the text, a name to use in errors and a catalogue of known classes and methods, and gives
 * back either a scenario or an error text. A parsed scenario is then asked for its answers by
 * class and method.
 */
#include "plugins/support/PluginScenario.h"

#include "plugins/support/PluginCatalogue.h"

#include <gtest/gtest.h>

namespace NativePlugins {
namespace {

// Names outside this one class and its two methods are unknown to the parser, which the misspelt
// cases below rely on.
PluginCatalogue Catalogue() {
    PluginCatalogue catalogue;
    catalogue.Register("com.example.Plug", {"fetch", "configure"});
    return catalogue;
}

TEST(PluginScenario, ReadsAnswersInOrderWithTheirFields) {
    // A method may hold a list of answers, as fetch does, or a single object, as configure does.
    const auto parsed = PluginScenario::Parse(R"({"com.example.Plug": {
        "fetch": [ {"outcome": "failure", "values": {"code": 7, "ok": true, "name": "x"}, "delay": 1.5},
                   {"delay": null, "windowDelay": 0.25} ],
        "configure": {"outcome": "success"} }})",
                                              "s.json", Catalogue());
    ASSERT_TRUE(parsed.scenario) << parsed.error;
    const auto* fetch = parsed.scenario->Answers("com.example.Plug", "fetch");
    ASSERT_NE(fetch, nullptr);
    ASSERT_EQ(fetch->size(), 2U);
    EXPECT_EQ((*fetch)[0].outcome, "failure");
    EXPECT_EQ((*fetch)[0].Number("code"), 7.0);
    EXPECT_TRUE((*fetch)[0].Flag("ok"));
    EXPECT_EQ((*fetch)[0].Text("name"), "x");
    EXPECT_EQ((*fetch)[0].Text("missing", "fallback"), "fallback");
    EXPECT_EQ((*fetch)[0].DelayFor(false), 1.5);
    // The second answer names no outcome, and success is filled in.
    EXPECT_EQ((*fetch)[1].outcome, "success");
    EXPECT_EQ((*fetch)[1].DelayFor(false), std::nullopt);
    // The flag picks the delay: false reads the null delay and gives nothing, true reads
    // windowDelay and gives 0.25.
    EXPECT_EQ((*fetch)[1].DelayFor(true), 0.25);
    ASSERT_NE(parsed.scenario->Answers("com.example.Plug", "configure"), nullptr);
    EXPECT_EQ(parsed.scenario->Answers("com.example.Plug", "other"), nullptr);
}

TEST(PluginScenario, BadScenariosNameTheFileAndThePlace) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"com.example.Missing": {}})", "s.json: at 'com.example.Missing': unknown plug-in class"},
        {R"({"com.example.Plug": {"fetchh": {}}})", "s.json: at 'com.example.Plug/fetchh': unknown method"},
        {R"({"com.example.Plug": {"fetch": [{"delay": -1}]}})", "s.json: at 'com.example.Plug/fetch/0/delay'"},
        {R"({"com.example.Plug": {"fetch": [{}, {"dealy": 1}]}})", "s.json: at 'com.example.Plug/fetch/1/dealy'"},
        {R"({"com.example.Plug": {"fetch": {"values": [1]}}})", "s.json: at 'com.example.Plug/fetch/values'"},
        {R"({"com.example.Plug": {"fetch": []}})", "s.json: at 'com.example.Plug/fetch': a method needs"},
        {R"({"com.example.Plug": {"fetch": 3}})", "s.json: at 'com.example.Plug/fetch': a method holds"},
        {R"({"com.example.Plug": {"fetch": {"outcome": 3}}})", "s.json: at 'com.example.Plug/fetch/outcome'"},
        {R"({"com.example.Plug": )", "s.json: "},
    };
    // The place is a path of keys, with an index for a list element: a bad key in the second
    // answer is at fetch/1, while a lone object has no index and gives fetch/outcome.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto parsed = PluginScenario::Parse(c.json, "s.json", Catalogue());
        EXPECT_FALSE(parsed.scenario);
        // Searching backwards from position 0 can match only at the start, so this compares
        // prefixes and leaves the rest of the message free.
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0U) << parsed.error;
    }
}

TEST(PluginScenario, AMissingFileIsAnErrorNamingIt) {
    const auto loaded = PluginScenario::Load("/nonexistent/scenario.json", Catalogue());
    EXPECT_FALSE(loaded.scenario);
    EXPECT_EQ(loaded.error.rfind("/nonexistent/scenario.json: ", 0), 0U) << loaded.error;
}

} // namespace
} // namespace NativePlugins
