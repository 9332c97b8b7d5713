// Headless runs of rovanto: the cross-promotion server of the shipped configuration is not asked
// (a test or CI machine has no network to rely on), and a server on this machine is.
#include "tests/crosspromo/support/CrossPromoTestSupport.h"
#include "tests/crosspromo/support/VuxoTestSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/PlayerRun.h"
#include "tests/support/ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

// Long enough for the consent to settle and the connector to query.
constexpr int kFrames = 300;
// Serves both as the text to find and as the text to replace, so key, spacing and quotes have to
// match the configuration file exactly.
constexpr const char* kShippedServiceUrl = R"("serviceUrl": "https://vuxo-dev.rovanto.invalid/")";

TEST(CrossPromoProgramTest, AHeadlessRunDoesNotAskTheShippedServerAndSaysSoOnce) {
    ASSERT_TRUE(std::filesystem::exists(Testing::ProgramPath()));
    const Testing::PlayerRun run;
    // If the configuration named another address, the missing request checked below would say
    // nothing about the shipped one.
    ASSERT_NE(run.ConfigText().find(kShippedServiceUrl), std::string::npos) << "the real address stays the setting";
    const Testing::RunOutcome outcome = run.Run({}, kFrames);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find("[vuxo] Headless run: `https://vuxo-dev.rovanto.invalid/api/queue` is not on this "
                                  "machine and is not asked."),
              std::string::npos)
        << outcome.errors;
    // Neither a started query nor a failed fetch may be logged, which tells a request that was
    // skipped from one that was tried and got no answer.
    EXPECT_EQ(outcome.errors.find("Querying"), std::string::npos);
    EXPECT_EQ(outcome.errors.find("[vuxo] Could not fetch"), std::string::npos);
}

TEST(CrossPromoProgramTest, AHeadlessRunAsksAServerOnThisMachine) {
    ASSERT_TRUE(std::filesystem::exists(Testing::ProgramPath()));
    Testing::VuxoServer server;
    // An empty 204 is a valid answer meaning no adverts, so the run should report success without
    // content and not an error.
    server.Script("/api/queue", {{204, ""}});
    const Testing::PlayerRun run;
    // The raw string stops after the value's opening quote; the local address and the closing
    // quote are then appended to complete the JSON member.
    run.ReplaceInConfig(kShippedServiceUrl, R"("serviceUrl": ")" + server.server.Url("/") + "\"");
    const Testing::RunOutcome outcome = run.Run({}, kFrames);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    const auto bodies = server.Received("/api/queue");
    // Exactly one body shows that the empty answer does not make the connector ask again within
    // the 300 frames.
    ASSERT_EQ(bodies.size(), 1u) << outcome.errors;
    const auto payload = nlohmann::json::parse(bodies.front());
    EXPECT_FALSE(payload["app_id"].get<std::string>().empty());
    // JSON arrays compare by position, so this fixes the order of the units as well as their
    // names.
    EXPECT_EQ(payload["ad_units"], nlohmann::json::array({"banner", "video", "interstitial", "rewarded"}));
    EXPECT_NE(outcome.errors.find("[vuxo] queue request was successful, but no content is available for this app."),
              std::string::npos);
}

// Served adverts of every unit, the remote values that switch the square and the SDK's
// cross-promotion adverts on from the first level: the run shows them, reports their displays and
// ends cleanly (a simulated web view still holding its picture at exit once corrupted the heap).
TEST(CrossPromoProgramTest, AHeadlessRunShowsServedAdvertsAndEndsCleanly) {
    ASSERT_TRUE(std::filesystem::exists(Testing::ProgramPath()));
    Testing::CreativeServer files;
    for (const char* name : {"square.gif", "banner.png", "fullscreen.png", "host.html"})
        files.Put(name, Testing::ReadFile(std::filesystem::path(ROVANTO_FIXTURES_DIR) / "crosspromo" / name));
    // The assets argument is pasted in unquoted as a JSON object, while app is placed between
    // quotes and used for both id and name. The click and impression addresses stay empty.
    const auto element = [&](const std::string& app, const std::string& assets) {
        return R"({"app_id": ")" + app + R"(", "app_name": ")" + app + R"(", "click_url": "", "impression_url": "",
                 "app_type": "game", "assets": )" + assets + "}";
    };
    const std::string page = files.Url("host.html");
    Testing::VuxoServer server;
    // The answer is assembled from pieces into one object with a list for each of three units;
    // "rewarded" is left out although the connector asks for it. The interstitial carries both a
    // page and a picture, the other two a single asset each.
    server.Script("/api/queue",
                  {{200, R"({"app": "rovanto", "ad_units": {"video": [)" +
                             element("com.tarnwick.square", R"({"video": ")" + files.Url("square.gif") + R"("})") +
                             R"(], "banner": [)" +
                             element("com.tarnwick.banner", R"({"standard": ")" + files.Url("banner.png") + R"("})") +
                             R"(], "interstitial": [)" +
                             element("com.tarnwick.full", R"({"html": ")" + page + R"(", "video": ")" +
                                                              files.Url("fullscreen.png") + R"("})") +
                             "]}}"}});
    server.Script("/api/event", {{204, ""}});
    const Testing::PlayerRun run;
    run.ReplaceInConfig(kShippedServiceUrl, R"("serviceUrl": ")" + server.server.Url("/") + "\"");
    // The banner's container page has an address of its own in the configuration, so it is
    // redirected to the local file server separately from the service.
    run.ReplaceInConfig(R"("bannerHtmlContainer": "https://vuxo-dev.rovanto.invalid/static/banner.html")",
                        R"("bannerHtmlContainer": ")" + page + "\"");
    const auto scenarioFile = run.Resources() / "Plugins" / "scenario.json";
    std::string scenario = Testing::ReadFile(scenarioFile);
    const std::string entries = R"("entries": [)";
    const auto at = scenario.find(entries);
    // Needed before the insertion, because adding to npos would wrap around to a small, wrong
    // offset.
    ASSERT_NE(at, std::string::npos);
    // The new entries go directly behind the opening bracket and end in a comma, which is valid
    // JSON only because entries already follow in the file.
    scenario.insert(at + entries.size(), R"({"key": "vuxo_active", "value": "TRUE"},
        {"key": "game_ads_starts_after_level", "value": "0"}, {"key": "VuxoBannerInterval", "value": "1"},)");
    Testing::WriteFile(scenarioFile, scenario);

    // Three times the frames of the other runs, as the adverts have to be fetched, shown and
    // reported before the exit.
    const Testing::RunOutcome outcome = run.Run({}, 900);
    // Prints at most the last 4000 characters. The size is compared first because the subtraction
    // is unsigned: 5000 characters start at 1000, while 300 are printed from 0.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.substr(outcome.errors.size() > 4000 ? outcome.errors.size() - 4000 : 0);
    // A set, because a placement may be reported several times and the test asks only whether it
    // was reported at all.
    std::set<std::string> placements;
    for (const auto& body : server.Received("/api/event"))
        placements.insert(nlohmann::json::parse(body)["placement_name"].get<std::string>());
    EXPECT_TRUE(placements.count("default")) << "the menu's square was shown";
    EXPECT_TRUE(placements.count("banner")) << "the banner was shown by the simulated web view";
}

} // namespace
