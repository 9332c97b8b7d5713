// Headless runs of rovanto: the cross-promotion server of the shipped configuration is not asked
// (a test or CI machine has no network to rely on), and a server on this machine is.
#include "tests/crosspromo/support/VuxoTestSupport.h"
#include "tests/support/PlayerRun.h"
#include "tests/support/ProgramRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Long enough for the consent to settle and the connector to query.
constexpr int kFrames = 300;
constexpr const char* kShippedServiceUrl = R"("serviceUrl": "https://vuxo-dev.rovanto.invalid/")";

TEST(CrossPromoProgramTest, AHeadlessRunDoesNotAskTheShippedServerAndSaysSoOnce) {
    ASSERT_TRUE(std::filesystem::exists(Testing::ProgramPath()));
    const Testing::PlayerRun run;
    ASSERT_NE(run.ConfigText().find(kShippedServiceUrl), std::string::npos) << "the real address stays the setting";
    const Testing::RunOutcome outcome = run.Run({}, kFrames);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find("[vuxo] Headless run: `https://vuxo-dev.rovanto.invalid/api/queue` is not on this "
                                  "machine and is not asked."),
              std::string::npos)
        << outcome.errors;
    EXPECT_EQ(outcome.errors.find("Querying"), std::string::npos);
    EXPECT_EQ(outcome.errors.find("[vuxo] Could not fetch"), std::string::npos);
}

TEST(CrossPromoProgramTest, AHeadlessRunAsksAServerOnThisMachine) {
    ASSERT_TRUE(std::filesystem::exists(Testing::ProgramPath()));
    Testing::VuxoServer server;
    server.Script("/api/queue", {{204, ""}});
    const Testing::PlayerRun run;
    run.ReplaceInConfig(kShippedServiceUrl, R"("serviceUrl": ")" + server.server.Url("/") + "\"");
    const Testing::RunOutcome outcome = run.Run({}, kFrames);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    const auto bodies = server.Received("/api/queue");
    ASSERT_EQ(bodies.size(), 1u) << outcome.errors;
    const auto payload = nlohmann::json::parse(bodies.front());
    EXPECT_FALSE(payload["app_id"].get<std::string>().empty());
    EXPECT_EQ(payload["ad_units"], nlohmann::json::array({"banner", "video", "interstitial", "rewarded"}));
    EXPECT_NE(outcome.errors.find("[vuxo] queue request was successful, but no content is available for this app."),
              std::string::npos);
}

} // namespace
