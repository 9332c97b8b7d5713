/*
 * Runs a VuxoImpressionTarget against the test server of VuxoWorld and judges it by three things:
 * the value handed to the callback, the bodies posted to `/api/event`, and the captured log. A
 * test sets consent and, where needed, the headless flag or a scripted answer, then calls Start,
 * then Impress for each ad. Impress blocks until the target has answered, so the server and the
 * log can be read right after it.
 */
#include "crosspromo/vuxo/VuxoImpressionTarget.h"

#include "core/reflection/TypeRegistry.h"
#include "core/utility/ThreadUtility.h"
#include "crosspromo/CrossPromoTypes.h"
#include "tests/crosspromo/support/VuxoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <future>

namespace Velmora::CrossPromo::Vuxo {
namespace {

using Privacy::ConsentStatus;
using Privacy::ConsentType;

// Leaves impressionTrackingUrl unset on purpose: an ad that brings its own impression address is
// declined, so a default ad with one would never reach the server.
DisplayedAdInfo Displayed() {
    DisplayedAdInfo info;
    info.placementIdentifier = "default";
    info.creationId = "https://cdn.example/v.mp4";
    info.promotedAppId = "com.tarnwick.racer";
    info.promotedAppName = "Racer";
    info.promotedMediaType = "game";
    info.clickTrackingUrl = "https://track.example/c";
    return info;
}

class VuxoImpressionTargetTest : public ::testing::Test, protected Testing::VuxoWorld {
protected:
    VuxoImpressionTargetTest() {
        // The registry is shared by the whole process while the fixture is built anew for each
        // test, so the static makes the registration run once.
        static const bool registered = [] {
            RegisterCrossPromoTypes(TypeRegistry::Global());
            return true;
        }();
        (void)registered;
        Utility::ThreadUtility::SetMainThreadId();
        // Without analytics consent the target declines an impression, so the tests start from
        // granted and one of them takes it back.
        consent.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    }
    ~VuxoImpressionTargetTest() override {
        // Stays null in a test that never calls Start. The target is stopped here, while the
        // server and consent of the VuxoWorld base are still alive.
        if (target)
            target->Deinitialize();
    }
    void Start() {
        target = std::make_shared<VuxoImpressionTarget>(Environment());
        target->Initialize();
    }
    // Runs one impression and gives whether the target took it.
    bool Impress(AdUnit unit, DisplayedAdInfo info = Displayed()) {
        // The callback may run before or after ExecuteImpression returns, since the promise keeps
        // the value either way. It has to run exactly once: a second set_value would throw.
        std::promise<bool> handled;
        target->ExecuteImpression(unit, std::move(info), [&](bool value) { handled.set_value(value); });
        auto future = handled.get_future();
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return future.get();
    }
    // Bodies come in the order the server received them; a body that is not JSON makes parse throw
    // and fails the test.
    std::vector<nlohmann::json> Events() {
        std::vector<nlohmann::json> events;
        for (const auto& body : server.Received("/api/event"))
            events.push_back(nlohmann::json::parse(body));
        return events;
    }

    std::shared_ptr<VuxoImpressionTarget> target;
};

TEST_F(VuxoImpressionTargetTest, ADisplayIsReportedWithThePlacementOfItsUnitAndTheIdentifierByConsent) {
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
    Start();
    EXPECT_TRUE(Impress(AdUnit::EmbeddedSquare));
    // Consent is withdrawn with the target already running, between two impressions, so both
    // identifier forms come from one target.
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    consent.ReportChange(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    EXPECT_TRUE(Impress(AdUnit::Rewarded));
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["placement_name"], "default");
    EXPECT_EQ(events[0]["tracking_idfa"], advertisingId.answer.Id);
    EXPECT_EQ(events[0]["event_type"], "display");
    EXPECT_EQ(events[0]["app_id"], appId);
    EXPECT_EQ(events[0]["promoted_app_id"], "com.tarnwick.racer");
    EXPECT_EQ(events[0]["promoted_app_name"], "Racer");
    EXPECT_EQ(events[0]["promoted_app_type"], "game");
    EXPECT_EQ(events[0]["url"], "https://track.example/c");
    EXPECT_EQ(events[0]["asset"], "https://cdn.example/v.mp4");
    // The ad itself says `default` both times, so `rewarded` can only come from the unit passed to
    // Impress.
    EXPECT_EQ(events[1]["placement_name"], "rewarded");
    EXPECT_EQ(events[1]["tracking_idfa"], ZeroIdfa) << "denied after granted: zeros although fetched";
    // The target still holds the fetched identifier, which shows that the zeros above follow from
    // consent and not from a lost value.
    EXPECT_EQ(target->Idfa(), advertisingId.answer.Id);
}

TEST_F(VuxoImpressionTargetTest, AdsWithTheirOwnAddressOrWithoutAnalyticsConsentAreDeclined) {
    Start();
    DisplayedAdInfo tracked = Displayed();
    tracked.impressionTrackingUrl = "https://track.example/i";
    EXPECT_FALSE(Impress(AdUnit::Banner, tracked));
    // Denied after Start, and the very next impression is declined. This ad has no address of its
    // own, so consent is the only reason left.
    consent.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Denied);
    EXPECT_FALSE(Impress(AdUnit::Banner));
    EXPECT_TRUE(server.Received("/api/event").empty());
    EXPECT_EQ(advertisingId.requests, 0) << "unknown consent fetches nothing";
}

TEST_F(VuxoImpressionTargetTest, AServerErrorIsLoggedOnceWithStatusAnswerAndPayloadRedacted) {
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
    server.Script("/api/event", {{500, R"({"error": "no"})"}});
    Start();
    // Capturing begins after Start, so only what the impression logs is counted.
    Testing::LogCapture log;
    EXPECT_TRUE(Impress(AdUnit::Interstitial)) << "handled whatever the answer";
    const auto lines = log.Matching("[vuxo] Impression event failed server-side.");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Http code:InternalServerError\nMessage:\n{\"error\": \"no\"}\nPayload: {"), std::string::npos);
    // Consent is granted here, so the payload does carry the identifier, and its absence from the
    // line means it was redacted.
    EXPECT_EQ(lines[0].find(advertisingId.answer.Id), std::string::npos);
    // One request in all: a failed impression event is not sent again.
    EXPECT_EQ(server.Received("/api/event").size(), 1u);
}

TEST_F(VuxoImpressionTargetTest, AHeadlessRunReportsOnlyToAServerOnThisMachine) {
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    headless = true;
    Start();
    EXPECT_TRUE(Impress(AdUnit::Banner));
    EXPECT_EQ(server.Received("/api/event").size(), 1u) << "the loopback server is asked";

    // The running target sees the changed node, so the new address counts from the next impression
    // without another Start.
    node->serviceUrl = "https://vuxo.example/";
    Testing::LogCapture log;
    EXPECT_TRUE(Impress(AdUnit::Banner)) << "handled, as after any answer";
    EXPECT_TRUE(log.Contains("[vuxo] Headless run: `https://vuxo.example/api/event` is not on this machine and is not asked."));
    EXPECT_EQ(log.Count("[vuxo]"), 1u);
    // Still the one request from the loopback impression; the second added none.
    EXPECT_EQ(server.Received("/api/event").size(), 1u);
}

} // namespace
} // namespace Velmora::CrossPromo::Vuxo
