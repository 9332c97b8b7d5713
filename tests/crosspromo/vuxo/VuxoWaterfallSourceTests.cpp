#include "crosspromo/vuxo/VuxoWaterfallSource.h"

#include "core/diagnostics/Redaction.h"
#include "core/reflection/TypeRegistry.h"
#include "crosspromo/CrossPromoTypes.h"
#include "crosspromo/IAdUnitController.h"
#include "tests/crosspromo/support/VuxoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Velmora::CrossPromo::Vuxo {
namespace {

using Privacy::ConsentStatus;
using Privacy::ConsentType;
using Testing::VuxoServer;

// A controller that keeps what it was handed, from whichever thread.
class RecordingController final : public IAdUnitController {
public:
    [[nodiscard]] bool IsAvailable() const override { return false; }
    void Initialize() override {}
    void Deinitialize() override {}
    [[nodiscard]] std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override {
        const std::lock_guard lock(mutex_);
        waterfalls_.push_back(entries);
    }
    [[nodiscard]] bool IsAdAvailableForPlacement(const std::string&) override { return false; }
    void AdvanceQueue(const std::string&) override {}

    [[nodiscard]] std::vector<std::vector<WaterfallEntry>> Waterfalls() {
        const std::lock_guard lock(mutex_);
        return waterfalls_;
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<WaterfallEntry>> waterfalls_;
};

std::string Element(const std::string& id, const std::string& assets) {
    return R"({"app_id": ")" + id + R"(", "app_name": "App )" + id +
           R"(", "click_url": "https://track.example/c", "impression_url": "", "app_type": "game", "assets": )" + assets +
           "}";
}

bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class VuxoWaterfallSourceTest : public ::testing::Test, protected Testing::VuxoWorld {
protected:
    VuxoWaterfallSourceTest() {
        static const bool registered = [] {
            RegisterCrossPromoTypes(TypeRegistry::Global());
            return true;
        }();
        (void)registered;
    }
    void Start(bool withConsent = true) {
        source = std::make_unique<VuxoWaterfallSource>(Environment(withConsent));
        source->Initialize([this](AdUnit unit) -> IAdUnitController* {
            return static_cast<std::size_t>(unit) < controllers.size() ? &controllers[static_cast<std::size_t>(unit)]
                                                                       : nullptr;
        });
    }
    RecordingController& Of(AdUnit unit) { return controllers[static_cast<std::size_t>(unit)]; }
    nlohmann::json OnlyPayload() {
        EXPECT_TRUE(WaitFor([&] { return !server.Received("/api/queue").empty(); }));
        const auto bodies = server.Received("/api/queue");
        EXPECT_EQ(bodies.size(), 1u);
        return bodies.empty() ? nlohmann::json() : nlohmann::json::parse(bodies.front());
    }
    void GrantAll() {
        consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
    }

    std::array<RecordingController, 4> controllers;
    std::unique_ptr<VuxoWaterfallSource> source;
};

TEST_F(VuxoWaterfallSourceTest, ThePayloadNamesTheSwitchedOnUnitsTheLocaleAndTheIdentifierByConsent) {
    struct Case {
        const char* name;
        std::optional<ConsentStatus> consent; // none: no consent service
        bool rewardedOnly;
        bool sendsIdentifier;
    };
    for (const Case& c : {Case{"granted", ConsentStatus::Granted, false, true},
                          Case{"denied", ConsentStatus::Denied, false, false},
                          Case{"no consent service", std::nullopt, true, true}}) {
        SCOPED_TRACE(c.name);
        Testing::VuxoWorld world;
        world.node->queryForBanners = !c.rewardedOnly;
        world.node->queryForEmbeddedSquare = !c.rewardedOnly;
        world.node->queryForInterstitials = !c.rewardedOnly;
        if (c.consent)
            world.consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, *c.consent);
        Testing::LogCapture log;
        VuxoWaterfallSource source(world.Environment(c.consent.has_value()));
        source.Initialize([](AdUnit) { return nullptr; });
        ASSERT_TRUE(WaitFor([&] { return !world.server.Received("/api/queue").empty(); }));
        const auto payload = nlohmann::json::parse(world.server.Received("/api/queue").front());
        EXPECT_EQ(payload["idfa"], c.sendsIdentifier ? world.advertisingId.answer.Id : ZeroIdfa);
        EXPECT_EQ(world.advertisingId.requests, c.sendsIdentifier ? 1 : 0);
        EXPECT_EQ(payload["app_id"], "com.tarnwick.rovanto");
        EXPECT_EQ(payload["device_region"], "DE");
        EXPECT_EQ(payload["device_language"], "de");
        EXPECT_EQ(payload["ad_units"], c.rewardedOnly ? nlohmann::json::array({"rewarded"})
                                                      : nlohmann::json::array({"banner", "video", "interstitial", "rewarded"}));
        EXPECT_EQ(log.Contains("[vuxo] Consent Service implementation is not available"), !c.consent.has_value());
        EXPECT_FALSE(log.Contains(world.advertisingId.answer.Id)) << "the identifier never reaches the log";
    }
}

TEST_F(VuxoWaterfallSourceTest, AnUndecidedConsentHoldsTheRequestUntilItIsSettled) {
    Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.Received("/api/queue").empty());
    consent.ReportChange(ConsentType::Analytics, ConsentStatus::Granted);
    consent.ReportChange(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
    EXPECT_EQ(OnlyPayload()["idfa"], advertisingId.answer.Id);
    consent.ReportChange(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.Received("/api/queue").size(), 1u) << "a further change is ignored";
}

TEST_F(VuxoWaterfallSourceTest, AnIdentifierThatCouldNotBeHadQueriesWithZeros) {
    GrantAll();
    advertisingId.answer = {true, "", ConsentStatus::Unknown, "timeout"};
    Testing::LogCapture log;
    Start();
    EXPECT_EQ(OnlyPayload()["idfa"], ZeroIdfa);
    EXPECT_TRUE(log.Contains("[vuxo] There was an error fetching advertising identifier timeout"));
}

TEST_F(VuxoWaterfallSourceTest, TwoUnavailableAnswersAreRetriedThreeSecondsApartAndTheThirdDelivers) {
    GrantAll();
    server.Script("/api/queue", {{503, ""}, {503, ""},
                                 {200, R"({"app": "com.tarnwick.rovanto", "ad_units": {"rewarded": [)" +
                                           Element("com.other.game", R"({"html": ")" + server.server.Url("/h") +
                                                                          R"(", "video": ")" + server.server.Url("/v") +
                                                                          R"("})") +
                                           "]}}"}});
    Testing::LogCapture log;
    Start();
    ASSERT_TRUE(WaitFor([&] { return !Of(AdUnit::Rewarded).Waterfalls().empty(); }));
    EXPECT_EQ(log.Count("Could not fetch data from server on attempt"), 2u);
    EXPECT_TRUE(log.Contains("[vuxo] Could not fetch data from server on attempt 1 of 3. Http return code: "
                             "ServiceUnavailable. Waiting 3 seconds to retry."));
    EXPECT_TRUE(log.Contains("Querying " + server.server.Url("/api/queue") + " on attempt 3 of 3"));
    EXPECT_EQ(Waits(), (std::vector<double>{3.0, 3.0}));
    const auto entries = Of(AdUnit::Rewarded).Waterfalls().front();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].internalId, "com.other.game");
    EXPECT_EQ(entries[0].targetPlacement, "default");
    EXPECT_EQ(entries[0].hostAssetUrl, server.server.Url("/h"));
    EXPECT_EQ(entries[0].contentAssetsUrl.at("video"), server.server.Url("/v"));
    EXPECT_EQ(entries[0].creationId, server.server.Url("/v"));
    EXPECT_TRUE(log.Contains("[vuxo] Response for banners was successful, but the queue is empty!"));
}

TEST_F(VuxoWaterfallSourceTest, ABadRequestIsLoggedWithBothBodiesRedactedAndNotRetried) {
    GrantAll();
    server.Script("/api/queue", {{400, R"({"error": "bad idfa )" + advertisingId.answer.Id + R"("})"}});
    Testing::LogCapture log;
    Start();
    ASSERT_TRUE(WaitFor([&] { return log.Contains("[vuxo] Bad Request. No retry attempts will be made."); }));
    const auto line = log.Matching("Bad Request").front();
    EXPECT_NE(line.find("\nRequest sent:{"), std::string::npos);
    EXPECT_NE(line.find("\nResponse received:{\"error\""), std::string::npos);
    EXPECT_EQ(line.find(advertisingId.answer.Id), std::string::npos);
    EXPECT_NE(line.find(Diagnostics::Redaction::Redact(advertisingId.answer.Id)), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.Received("/api/queue").size(), 1u);
}

TEST_F(VuxoWaterfallSourceTest, BadAnswersAreLoggedAndGiveNoWaterfall) {
    struct Case {
        const char* name;
        std::vector<VuxoServer::Answer> answers;
        const char* logged;
        std::size_t requests;
    };
    const std::vector<Case> cases{
        {"no content", {{204, ""}}, "[vuxo] queue request was successful, but no content is available for this app.", 1},
        {"empty units", {{200, R"({"app": "com.tarnwick.rovanto", "ad_units": {}})"}},
         "[vuxo] Response for rewarded was successful, but the queue is empty!", 1},
        {"no ad_units", {{200, R"({"app": "com.tarnwick.rovanto"})"}}, "[vuxo] Exception during communication with server.", 1},
        {"null", {{200, "null"}}, "[vuxo] Queue response was successful, but the response body is null!", 1},
        {"two mebibytes", {{200, std::string(2 * 1024 * 1024, ' ')}}, "is larger than the", 1},
        {"server errors", {{500, ""}}, "[vuxo] Could not fetch queue data after 3 failed attempts.", 3},
        {"stalled", {{0, "", true}}, "[vuxo] Could not fetch queue data after 3 failed attempts.", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::VuxoWorld world;
        world.consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
        world.server.Script("/api/queue", c.answers);
        RecordingController controller;
        Testing::LogCapture log;
        VuxoWaterfallSource source(world.Environment());
        source.Initialize([&](AdUnit) { return &controller; });
        ASSERT_TRUE(WaitFor([&] { return log.Contains(c.logged); }));
        EXPECT_TRUE(controller.Waterfalls().empty());
        EXPECT_EQ(world.server.Received("/api/queue").size(), c.requests);
    }
}

TEST_F(VuxoWaterfallSourceTest, AnotherAppInTheAnswerIsWarnedAboutAndUsed) {
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    server.Script("/api/queue", {{200, R"({"app": "com.someone.else", "ad_units": {"video": [)" +
                                           Element("a", R"({"video": ")" + server.server.Url("/a") + R"("})") + "," +
                                           Element("b", R"({"video": "ftp://files.example/b"})") + "]}}"}});
    Testing::LogCapture log;
    Start();
    ASSERT_TRUE(WaitFor([&] { return !Of(AdUnit::EmbeddedSquare).Waterfalls().empty(); }));
    EXPECT_TRUE(log.Contains("[vuxo] Queue response has a different app id than queried!. Queried: "
                             "`com.tarnwick.rovanto` Got: `com.someone.else`"));
    EXPECT_TRUE(log.Contains("\"assets.video\""));
    EXPECT_EQ(Of(AdUnit::EmbeddedSquare).Waterfalls().front().size(), 1u) << "the ftp file is dropped";
}

TEST_F(VuxoWaterfallSourceTest, RequestsGoToTheRootOfTheServiceHostOverHttpsOnly) {
    EXPECT_EQ(ReplacePath("https://vuxo.example:8443/v2/base?x=1", "api/queue"), "https://vuxo.example:8443/api/queue");
    EXPECT_EQ(ReplacePath("https://vuxo.example", "api/event"), "https://vuxo.example/api/event");
    EXPECT_EQ(ReplacePath("vuxo.example/api", "api/event"), "");
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    node->serviceUrl = "http://vuxo.example/";
    Testing::LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains("is not an https address. Won't query service for ads."));
}

TEST_F(VuxoWaterfallSourceTest, AnAnswerAfterTheStopReachesNoController) {
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    server.Script("/api/queue", {{200, R"({"app": "com.tarnwick.rovanto", "ad_units": {"video": [)" +
                                           Element("a", R"({"video": ")" + server.server.Url("/a") + R"("})") + "]}}"}});
    Testing::LogCapture log;
    Start();
    source->Deinitialize();
    ASSERT_TRUE(WaitFor([&] { return log.Contains("[vuxo] Exception during communication with server."); }));
    EXPECT_TRUE(Of(AdUnit::EmbeddedSquare).Waterfalls().empty());
}

} // namespace
} // namespace Velmora::CrossPromo::Vuxo
