/*
 * Runs a VuxoWaterfallSource against a local test server and follows one queue request from
 * consent to controllers. The source waits for a consent decision, gets the advertising identifier
 * if allowed, posts to `/api/queue`, retries some failures, and hands each requested unit its
 * entries through SetWaterfallsData. Tests look at both ends: the posted body and what the
 * recording controllers received, with the log for everything in between. Consent, config and
 * scripted answers go in before Initialize, because the request may leave at once. Answers arrive
 * later, so the tests poll for them with WaitFor.
 */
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
    // Only SetWaterfallsData leaves a trace; the other members give neutral answers so that the
    // class can be instantiated.
    [[nodiscard]] bool IsAvailable() const override { return false; }
    void Initialize() override {}
    void Deinitialize() override {}
    [[nodiscard]] std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override {
        const std::lock_guard lock(mutex_);
        // Each call is appended and none replaces an earlier one, so a test can tell one delivery
        // from two, and no delivery from an empty one.
        waterfalls_.push_back(entries);
    }
    [[nodiscard]] bool IsAdAvailableForPlacement(const std::string&) override { return false; }
    void AdvanceQueue(const std::string&) override {}

    // Returns a copy made under the lock, so a test can go on reading it while another thread
    // delivers.
    [[nodiscard]] std::vector<std::vector<WaterfallEntry>> Waterfalls() {
        const std::lock_guard lock(mutex_);
        return waterfalls_;
    }

private:
    std::mutex mutex_;
    // The outer vector has one item per SetWaterfallsData call, the inner one the entries of that
    // call in order.
    std::vector<std::vector<WaterfallEntry>> waterfalls_;
};

// `assets` is spliced in as raw JSON, while `id` lands inside quotes without escaping and so must
// not contain any. Element("b", "{}") gives app_id `b`, app_name `App b` and an empty assets
// object.
std::string Element(const std::string& id, const std::string& assets) {
    return R"({"app_id": ")" + id + R"(", "app_name": "App )" + id +
           R"(", "click_url": "https://track.example/c", "impression_url": "", "app_type": "game", "assets": )" + assets +
           "}";
}

// Polls every 2 ms for up to 10 seconds. The condition is tested before the deadline, so it runs
// at least once, and it is called repeatedly while other threads work, so it must only read data
// that is guarded.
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
    // Everything the source depends on must be set before this call, since with consent settled
    // Initialize leads straight to the request.
    void Start(bool withConsent = true) {
        source = std::make_unique<VuxoWaterfallSource>(Environment(withConsent));
        source->Initialize([this](AdUnit unit) -> IAdUnitController* {
            // The source gets plain pointers into the fixture's array, and null for a unit value
            // beyond its four places.
            return static_cast<std::size_t>(unit) < controllers.size() ? &controllers[static_cast<std::size_t>(unit)]
                                                                       : nullptr;
        });
    }
    RecordingController& Of(AdUnit unit) { return controllers[static_cast<std::size_t>(unit)]; }
    // Waits for the first request and then insists that it is the only one. If none came it
    // returns a JSON null, so the caller's comparison fails instead of front() being called on an
    // empty vector.
    nlohmann::json OnlyPayload() {
        EXPECT_TRUE(WaitFor([&] { return !server.Received("/api/queue").empty(); }));
        const auto bodies = server.Received("/api/queue");
        EXPECT_EQ(bodies.size(), 1u);
        return bodies.empty() ? nlohmann::json() : nlohmann::json::parse(bodies.front());
    }
    // Grants the advertising identifier alone, which is the consent the queue request waits for.
    void GrantAll() {
        consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
    }

    // Declared before `source` so that it is destroyed after it: the source may hold pointers to
    // these controllers until it is gone.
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
    // The last case differs in two ways at once: it has no consent service, and it switches off
    // all units but rewarded. Rewarded is not touched in any case and is expected in every
    // payload, so the node has it on by default.
    for (const Case& c : {Case{"granted", ConsentStatus::Granted, false, true},
                          Case{"denied", ConsentStatus::Denied, false, false},
                          Case{"no consent service", std::nullopt, true, true}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a world of its own instead of the fixture's, so the request counts start
        // at zero and no consent carries over.
        Testing::VuxoWorld world;
        world.node->queryForBanners = !c.rewardedOnly;
        world.node->queryForEmbeddedSquare = !c.rewardedOnly;
        world.node->queryForInterstitials = !c.rewardedOnly;
        if (c.consent)
            world.consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, *c.consent);
        Testing::LogCapture log;
        VuxoWaterfallSource source(world.Environment(c.consent.has_value()));
        // No controller is offered, as this test looks only at the request and the log.
        source.Initialize([](AdUnit) { return nullptr; });
        ASSERT_TRUE(WaitFor([&] { return !world.server.Received("/api/queue").empty(); }));
        const auto payload = nlohmann::json::parse(world.server.Received("/api/queue").front());
        EXPECT_EQ(payload["idfa"], c.sendsIdentifier ? world.advertisingId.answer.Id : ZeroIdfa);
        // Denied must mean that the identifier is not even fetched; sending zeros after fetching
        // it would fail here.
        EXPECT_EQ(world.advertisingId.requests, c.sendsIdentifier ? 1 : 0);
        EXPECT_EQ(payload["app_id"], "com.tarnwick.rovanto");
        EXPECT_EQ(payload["device_region"], "DE");
        EXPECT_EQ(payload["device_language"], "de");
        // EmbeddedSquare goes by `video` in the request. JSON arrays compare by position, so the
        // order of the units is checked too.
        EXPECT_EQ(payload["ad_units"], c.rewardedOnly ? nlohmann::json::array({"rewarded"})
                                                      : nlohmann::json::array({"banner", "video", "interstitial", "rewarded"}));
        // A missing consent service does not stop the query or withhold the identifier; it only
        // leaves this message in the log.
        EXPECT_EQ(log.Contains("[vuxo] Consent Service implementation is not available"), !c.consent.has_value());
        EXPECT_FALSE(log.Contains(world.advertisingId.answer.Id)) << "the identifier never reaches the log";
    }
}

// An answer holding every unit, so that what reaches the controllers shows what was asked for.
std::string AnswerWithEveryUnit(const Testing::LoopbackServer& files) {
    // One element per unit, with the kinds of asset that differ between them: images for the
    // banner, a video for the square, and a page plus a video for the other two. All files lie on
    // the loopback server.
    return R"({"app": "com.tarnwick.rovanto", "ad_units": {"banner": [)" +
           Element("b", R"({"standard": ")" + files.Url("/b.png") + R"(", "ipad": ")" + files.Url("/b-wide.png") + R"("})") +
           R"(], "video": [)" + Element("s", R"({"video": ")" + files.Url("/s.gif") + R"("})") +
           R"(], "interstitial": [)" +
           Element("i", R"({"html": ")" + files.Url("/i.html") + R"(", "video": ")" + files.Url("/i.gif") + R"("})") +
           R"(], "rewarded": [)" +
           Element("r", R"({"html": ")" + files.Url("/r.html") + R"(", "video": ")" + files.Url("/r.gif") + R"("})") +
           "]}}";
}

TEST_F(VuxoWaterfallSourceTest, EachSwitchAsksForItsUnitAndOnlyTheAskedUnitsAreHandedOver) {
    struct Case {
        const char* name;
        bool banners, squares, interstitials, rewarded;
        std::vector<std::string> adUnits;
    };
    // Covers all four units on, each one alone, and each one missing, so a switch wired to the
    // wrong unit shows up in at least one row.
    const std::vector<Case> cases{
        {"all", true, true, true, true, {"banner", "video", "interstitial", "rewarded"}},
        {"banners only", true, false, false, false, {"banner"}},
        {"squares only", false, true, false, false, {"video"}},
        {"interstitials only", false, false, true, false, {"interstitial"}},
        {"rewarded only", false, false, false, true, {"rewarded"}},
        {"no banners", false, true, true, true, {"video", "interstitial", "rewarded"}},
        {"no squares", true, false, true, true, {"banner", "interstitial", "rewarded"}},
        {"no interstitials", true, true, false, true, {"banner", "video", "rewarded"}},
        {"no rewarded", true, true, true, false, {"banner", "video", "interstitial"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::VuxoWorld world;
        world.consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
        world.node->queryForBanners = c.banners;
        world.node->queryForEmbeddedSquare = c.squares;
        world.node->queryForInterstitials = c.interstitials;
        world.node->queryForRewarded = c.rewarded;
        // The answer holds all four units whatever was asked, so a unit that was switched off
        // stays empty only if the source itself passes it over.
        world.server.Script("/api/queue", {{200, AnswerWithEveryUnit(world.server.server)}});
        // Declared before the source, which receives pointers into it, so the controllers outlive
        // the source within each round.
        std::array<RecordingController, 4> units;
        Testing::LogCapture log;
        VuxoWaterfallSource source(world.Environment());
        source.Initialize([&](AdUnit unit) { return &units[static_cast<std::size_t>(unit)]; });
        const std::vector<std::pair<AdUnit, bool>> asked{{AdUnit::Banner, c.banners},
                                                         {AdUnit::EmbeddedSquare, c.squares},
                                                         {AdUnit::Interstitial, c.interstitials},
                                                         {AdUnit::Rewarded, c.rewarded}};
        // Every unit asked for must have arrived before the counts below are read. Waiting for
        // just one of them could miss a later delivery.
        ASSERT_TRUE(WaitFor([&] {
            for (const auto& [unit, on] : asked)
                if (on && units[static_cast<std::size_t>(unit)].Waterfalls().empty())
                    return false;
            return true;
        }));
        const auto bodies = world.server.Received("/api/queue");
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(nlohmann::json::parse(bodies.front())["ad_units"], nlohmann::json(c.adUnits));
        // Exactly one delivery for an asked unit and none for the others: with `squares only` the
        // counts are 0, 1, 0 and 0.
        for (const auto& [unit, on] : asked)
            EXPECT_EQ(units[static_cast<std::size_t>(unit)].Waterfalls().size(), on ? 1u : 0u) << static_cast<int>(unit);
        EXPECT_EQ(log.Count("[vuxo] Response for"), 0u) << "a unit not asked for is passed over without a word";
    }

    // All four switches off stands apart from the table, because there is no request to wait for.
    Testing::VuxoWorld world;
    world.consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    world.node->queryForBanners = world.node->queryForEmbeddedSquare = false;
    world.node->queryForInterstitials = world.node->queryForRewarded = false;
    Testing::LogCapture log;
    VuxoWaterfallSource source(world.Environment());
    source.Initialize([](AdUnit) { return nullptr; });
    // Read without waiting, so the message has to be logged before Initialize returns.
    EXPECT_TRUE(log.Contains("[vuxo] There's no ad unit for which 'Use' is marked as 'true' in the Vuxo Config Node. "
                             "Won't query service for ads."));
    // Proving that nothing is sent needs a pause; without it the check could pass before a stray
    // request had arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(world.server.Received("/api/queue").empty());
}

TEST_F(VuxoWaterfallSourceTest, EveryUnitsElementsBecomeItsEntriesInAnswerOrder) {
    const auto file = [&](const std::string& name) { return server.server.Url("/" + name); };
    const auto element = [](const std::string& id, const std::string& assets) {
        return R"({"app_id": ")" + id + R"(", "app_store_product_page_id": "page-)" + id +
               R"(", "alternative_click_url": "https://alt.example/)" + id + R"(", "app_name": "App )" + id +
               R"(", "click_url": "https://track.example/c/)" + id + R"(", "impression_url": "https://track.example/i/)" +
               id + R"(", "app_type": "type-)" + id + R"(", "assets": )" + assets + "}";
    };
    struct Case {
        AdUnit unit;
        const char* key;
        std::string assets1, assets2;
        // What each element's entry holds: its host page and its content file.
        std::string host1, content1, host2, content2;
    };
    // A banner element brings only images, so its host page comes from the config node and is the
    // same for both entries.
    const std::string bannerPage = node->bannerHtmlContainer;
    // The rows fix which asset goes where. A banner uses `standard` even when `ipad` is there too.
    // A square has no host page, and an `html` asset beside its video is ignored. Interstitial and
    // rewarded take `html` as host and `video` as content.
    const std::vector<Case> cases{
        {AdUnit::Banner, "banner",
         R"({"standard": ")" + file("b1.png") + R"(", "ipad": ")" + file("b1-wide.png") + R"("})",
         R"({"standard": ")" + file("b2.png") + R"("})", bannerPage, file("b1.png"), bannerPage, file("b2.png")},
        {AdUnit::EmbeddedSquare, "video", R"({"video": ")" + file("s1.gif") + R"("})",
         R"({"video": ")" + file("s2.gif") + R"(", "html": ")" + file("ignored.html") + R"("})", "", file("s1.gif"), "",
         file("s2.gif")},
        {AdUnit::Interstitial, "interstitial",
         R"({"html": ")" + file("i1.html") + R"(", "video": ")" + file("i1.gif") + R"("})",
         R"({"html": ")" + file("i2.html") + R"(", "video": ")" + file("i2.gif") + R"("})", file("i1.html"),
         file("i1.gif"), file("i2.html"), file("i2.gif")},
        {AdUnit::Rewarded, "rewarded",
         R"({"html": ")" + file("r1.html") + R"(", "video": ")" + file("r1.gif") + R"("})",
         R"({"html": ")" + file("r2.html") + R"(", "video": ")" + file("r2.gif") + R"("})", file("r1.html"),
         file("r1.gif"), file("r2.html"), file("r2.gif")},
    };
    std::string units;
    for (const Case& c : cases)
        units += std::string(units.empty() ? "" : ",") + "\"" + c.key + "\": [" + element(std::string(c.key) + "1", c.assets1) +
                 "," + element(std::string(c.key) + "2", c.assets2) + "]";
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    server.Script("/api/queue", {{200, R"({"app": "com.tarnwick.rovanto", "ad_units": {)" + units + "}}"}});
    Start();
    // Watches the rewarded controller alone, so the test relies on the other three units having
    // been handed over by then.
    ASSERT_TRUE(WaitFor([&] { return !Of(AdUnit::Rewarded).Waterfalls().empty(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto waterfalls = Of(c.unit).Waterfalls();
        ASSERT_EQ(waterfalls.size(), 1u);
        const auto expected = [&](int n, const std::string& host, const std::string& content) {
            const std::string id = c.key + std::to_string(n);
            WaterfallEntry entry;
            entry.internalId = id;
            // The same for every unit, rewarded included: the placement is not taken from the unit
            // here.
            entry.targetPlacement = "default";
            entry.hostAssetUrl = host;
            // The content file sits under the key `video` even when it is a banner image.
            entry.contentAssetsUrl = {{"video", content}};
            entry.impressionUrl = "https://track.example/i/" + id;
            entry.clickUrl = "https://track.example/c/" + id;
            entry.displayName = "App " + id;
            // The content address doubles as the creation id.
            entry.creationId = content;
            entry.mediaType = "type-" + id;
            entry.appStoreProductPageId = "page-" + id;
            entry.alternativeClickUrl = "https://alt.example/" + id;
            return entry;
        };
        // Compares whole vectors, so the entries must match in number and order as well as in
        // their fields.
        EXPECT_EQ(waterfalls.front(),
                  (std::vector<WaterfallEntry>{expected(1, c.host1, c.content1), expected(2, c.host2, c.content2)}));
    }
}

TEST_F(VuxoWaterfallSourceTest, AnUndecidedConsentHoldsTheRequestUntilItIsSettled) {
    // No consent has been set at this point, so the source starts undecided.
    Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.Received("/api/queue").empty());
    // A change of another consent type comes first. It must not release the request: the one
    // payload below has to carry the identifier that only the second change grants.
    consent.ReportChange(ConsentType::Analytics, ConsentStatus::Granted);
    consent.ReportChange(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
    EXPECT_EQ(OnlyPayload()["idfa"], advertisingId.answer.Id);
    consent.ReportChange(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The count is still the one request made before the withdrawal, so a consent change after the
    // query does not start another.
    EXPECT_EQ(server.Received("/api/queue").size(), 1u) << "a further change is ignored";
}

TEST_F(VuxoWaterfallSourceTest, AnIdentifierThatCouldNotBeHadQueriesWithZeros) {
    GrantAll();
    // No identifier, and `timeout` as the error text that the log line below ends with. Consent is
    // granted, so the zeros in the payload come from the failed fetch alone.
    advertisingId.answer = {true, "", ConsentStatus::Unknown, "timeout"};
    Testing::LogCapture log;
    Start();
    EXPECT_EQ(OnlyPayload()["idfa"], ZeroIdfa);
    EXPECT_TRUE(log.Contains("[vuxo] There was an error fetching advertising identifier timeout"));
}

TEST_F(VuxoWaterfallSourceTest, TwoUnavailableAnswersAreRetriedThreeSecondsApartAndTheThirdDelivers) {
    GrantAll();
    // Answers are served in the order given, one per request: attempts 1 and 2 get 503, attempt 3
    // gets the waterfall.
    server.Script("/api/queue", {{503, ""}, {503, ""},
                                 {200, R"({"app": "com.tarnwick.rovanto", "ad_units": {"rewarded": [)" +
                                           Element("com.other.game", R"({"html": ")" + server.server.Url("/h") +
                                                                          R"(", "video": ")" + server.server.Url("/v") +
                                                                          R"("})") +
                                           "]}}"}});
    Testing::LogCapture log;
    Start();
    ASSERT_TRUE(WaitFor([&] { return !Of(AdUnit::Rewarded).Waterfalls().empty(); }));
    // Two messages for three attempts, since the successful one logs no failure.
    EXPECT_EQ(log.Count("Could not fetch data from server on attempt"), 2u);
    EXPECT_TRUE(log.Contains("[vuxo] Could not fetch data from server on attempt 1 of 3. Http return code: "
                             "ServiceUnavailable. Waiting 3 seconds to retry."));
    EXPECT_TRUE(log.Contains("Querying " + server.server.Url("/api/queue") + " on attempt 3 of 3"));
    // One wait after each failed attempt and none after the success. The pause stays at 3 seconds
    // and does not grow.
    EXPECT_EQ(Waits(), (std::vector<double>{3.0, 3.0}));
    const auto entries = Of(AdUnit::Rewarded).Waterfalls().front();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].internalId, "com.other.game");
    EXPECT_EQ(entries[0].targetPlacement, "default");
    EXPECT_EQ(entries[0].hostAssetUrl, server.server.Url("/h"));
    EXPECT_EQ(entries[0].contentAssetsUrl.at("video"), server.server.Url("/v"));
    EXPECT_EQ(entries[0].creationId, server.server.Url("/v"));
    // Banners were asked for but are missing from the answer. That is logged for the unit and does
    // not keep rewarded from being delivered.
    EXPECT_TRUE(log.Contains("[vuxo] Response for banners was successful, but the queue is empty!"));
}

TEST_F(VuxoWaterfallSourceTest, ABadRequestIsLoggedWithBothBodiesRedactedAndNotRetried) {
    GrantAll();
    // The answer repeats the identifier, so it occurs in both bodies of the log line: as `idfa` in
    // the request and inside the error text of the response.
    server.Script("/api/queue", {{400, R"({"error": "bad idfa )" + advertisingId.answer.Id + R"("})"}});
    Testing::LogCapture log;
    Start();
    ASSERT_TRUE(WaitFor([&] { return log.Contains("[vuxo] Bad Request. No retry attempts will be made."); }));
    const auto line = log.Matching("Bad Request").front();
    EXPECT_NE(line.find("\nRequest sent:{"), std::string::npos);
    EXPECT_NE(line.find("\nResponse received:{\"error\""), std::string::npos);
    EXPECT_EQ(line.find(advertisingId.answer.Id), std::string::npos);
    // The redacted form must be present, which shows that the identifier was replaced and the rest
    // of the text kept.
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
    // The request count separates two kinds of failure. An answer that arrives but cannot be used
    // ends the query after 1 request, while server errors and stalls use up all 3 attempts. The
    // literal `null` is valid JSON and gets a message of its own, apart from the missing
    // `ad_units`. The oversized body is 2 * 1024 * 1024 = 2097152 spaces.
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
        // The failing rows script a single answer, which has to serve all three attempts.
        world.server.Script("/api/queue", c.answers);
        RecordingController controller;
        Testing::LogCapture log;
        auto environment = world.Environment();
        // A stalled answer ends only by timeout. At 200 ms, three attempts stall for about 600 ms,
        // well within the 10 seconds of WaitFor. The value must be changed before the source is
        // built from the environment.
        if (c.answers.front().stall)
            environment.totalTimeout = std::chrono::milliseconds(200);
        VuxoWaterfallSource source(environment);
        // All units share one controller, so a delivery for any of them would show up.
        source.Initialize([&](AdUnit) { return &controller; });
        ASSERT_TRUE(WaitFor([&] { return log.Contains(c.logged); }));
        // An empty queue is not handed over as an empty list: SetWaterfallsData is not called at
        // all.
        EXPECT_TRUE(controller.Waterfalls().empty());
        EXPECT_EQ(world.server.Received("/api/queue").size(), c.requests);
    }
}

TEST_F(VuxoWaterfallSourceTest, AnotherAppInTheAnswerIsWarnedAboutAndUsed) {
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    // Two things are off in this answer: the app id is not the one queried, and the second
    // element's video has an ftp address. The first is only warned about, the second costs that
    // element its place.
    server.Script("/api/queue", {{200, R"({"app": "com.someone.else", "ad_units": {"video": [)" +
                                           Element("a", R"({"video": ")" + server.server.Url("/a") + R"("})") + "," +
                                           Element("b", R"({"video": "ftp://files.example/b"})") + "]}}"}});
    Testing::LogCapture log;
    Start();
    ASSERT_TRUE(WaitFor([&] { return !Of(AdUnit::EmbeddedSquare).Waterfalls().empty(); }));
    EXPECT_TRUE(log.Contains("[vuxo] Queue response has a different app id than queried!. Queried: "
                             "`com.tarnwick.rovanto` Got: `com.someone.else`"));
    // The message about the dropped element names the field at fault by its path in the answer.
    EXPECT_TRUE(log.Contains("\"assets.video\""));
    EXPECT_EQ(Of(AdUnit::EmbeddedSquare).Waterfalls().front().size(), 1u) << "the ftp file is dropped";
}

TEST_F(VuxoWaterfallSourceTest, RequestsGoToTheRootOfTheServiceHostOverHttpsOnly) {
    // Scheme, host and port are kept; the configured path and query are thrown away, so
    // `/v2/base?x=1` leaves no trace in the result.
    EXPECT_EQ(ReplacePath("https://vuxo.example:8443/v2/base?x=1", "api/queue"), "https://vuxo.example:8443/api/queue");
    EXPECT_EQ(ReplacePath("https://vuxo.example", "api/event"), "https://vuxo.example/api/event");
    // Without a scheme the address cannot be split, and the result is empty.
    EXPECT_EQ(ReplacePath("vuxo.example/api", "api/event"), "");
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    // Plain http to a host on another machine is refused before any request, so the message is
    // already there when Start returns.
    node->serviceUrl = "http://vuxo.example/";
    Testing::LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains("is not an https address. Won't query service for ads."));
}

TEST_F(VuxoWaterfallSourceTest, AHeadlessRunQueriesOnlyAServerOnThisMachine) {
    struct Case {
        const char* name;
        bool headless;
        bool elsewhere; // the configured server is not on this machine
        bool queried;
    };
    // Only the pair of headless and elsewhere blocks the query. The other two rows change one
    // condition each and must still reach the server.
    for (const Case& c : {Case{"headless, loopback", true, false, true}, Case{"headless, elsewhere", true, true, false},
                          Case{"window, loopback", false, false, true}}) {
        SCOPED_TRACE(c.name);
        Testing::VuxoWorld world;
        world.consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
        world.headless = c.headless;
        if (c.elsewhere)
            world.node->serviceUrl = "https://vuxo.example/";
        Testing::LogCapture log;
        VuxoWaterfallSource source(world.Environment());
        source.Initialize([](AdUnit) { return nullptr; });
        if (c.queried) {
            EXPECT_TRUE(WaitFor([&] { return !world.server.Received("/api/queue").empty(); }));
            // The checks below are for the blocked case, which has no request to wait for.
            continue;
        }
        EXPECT_TRUE(log.Contains("[vuxo] Headless run: `https://vuxo.example/api/queue` is not on this machine and is "
                                 "not asked."));
        // The blocked query is an expected outcome, so its single notice must be the only line
        // with this prefix.
        EXPECT_EQ(log.Count("[vuxo]"), 1u) << "nothing else is said: no warning, no error";
        EXPECT_EQ(log.Count("Querying"), 0u);
    }
}

TEST_F(VuxoWaterfallSourceTest, AnAnswerAfterTheStopReachesNoController) {
    consent.SetConsentStatus(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    server.Script("/api/queue", {{200, R"({"app": "com.tarnwick.rovanto", "ad_units": {"video": [)" +
                                           Element("a", R"({"video": ")" + server.server.Url("/a") + R"("})") + "]}}"}});
    Testing::LogCapture log;
    Start();
    // Stops the source right after Start, without waiting for the answer, which does hold a usable
    // square entry.
    source->Deinitialize();
    // The interrupted query ends in this log line. Waiting for it makes sure the query is over
    // before the controller is checked, as an earlier look would find it empty in any case.
    ASSERT_TRUE(WaitFor([&] { return log.Contains("[vuxo] Exception during communication with server."); }));
    EXPECT_TRUE(Of(AdUnit::EmbeddedSquare).Waterfalls().empty());
}

} // namespace
} // namespace Velmora::CrossPromo::Vuxo
