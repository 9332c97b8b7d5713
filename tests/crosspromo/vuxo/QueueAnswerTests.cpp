/*
 * Feeds hand-built server answers to QueueAnswerReader and checks the waterfalls it makes and the
 * lines it logs. Element writes one ad, Answer wraps the lists of ads into a whole body, and
 * options says which app and which units were asked for. The cases go from a complete answer
 * through empty, malformed and oversized ones to single bad ads, which are dropped without losing
 * their neighbours. The last two tests cover related code: the names written in a request, and the
 * upgrade of a stored service address.
 */
#include "crosspromo/vuxo/QueueAnswer.h"

#include "core/json/Json.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "crosspromo/CrossPromoTypes.h"
#include "crosspromo/vuxo/QueueRecords.h"
#include "crosspromo/vuxo/VuxoConfigNode.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Velmora::CrossPromo::Vuxo {
namespace {

class QueueAnswerTest : public ::testing::Test {
protected:
    QueueAnswerTest() {
        // The type registry is global while the fixture is built anew for each test, so a static
        // keeps the registration to one time per process.
        static const bool registered = [] {
            RegisterCoreTypes(TypeRegistry::Global());
            RegisterCrossPromoTypes(TypeRegistry::Global());
            return true;
        }();
        (void)registered;
        options.appId = "com.rovanto.game";
        options.bannerHtmlContainer = "https://cdn.example.com/banner.html";
    }

    // Texts are pasted in without escaping, so they must not contain quotes or backslashes.
    // `assets` is a complete JSON object, while app and impression are bare strings;
    // Element("b.app", "{}") yields an app_name of "Name b.app" and an empty assets object.
    static std::string Element(const std::string& app, const std::string& assets,
                               const std::string& impression = "https://t.example.com/i") {
        return R"({"app_id": ")" + app + R"(", "app_name": "Name )" + app +
               R"(", "click_url": "https://t.example.com/c", "impression_url": ")" + impression +
               R"(", "app_type": "game", "app_store_product_page_id": "page", "alternative_click_url": "", "assets": )" +
               assets + "}";
    }
    // `units` goes between the braces of ad_units, so several members need commas of their own and
    // an empty text means no unit at all.
    static std::string Answer(const std::string& units, const std::string& app = "com.rovanto.game") {
        return R"({"app": ")" + app + R"(", "ad_units": {)" + units + "}}";
    }

    QueueAnswerOptions options;
};

TEST_F(QueueAnswerTest, EachUnitBecomesAWaterfallForTheDefaultPlacement) {
    const std::string body = Answer(
        R"("banner": [)" + Element("b.app", R"({"standard": "https://cdn.example.com/b.png", "ipad": "https://cdn.example.com/b-wide.png"})") +
        R"(], "video": [)" + Element("s.app", R"({"video": "https://cdn.example.com/s.mp4"})") +
        R"(], "interstitial": [)" + Element("i.app", R"({"html": "https://cdn.example.com/i.html", "video": "https://cdn.example.com/i.mp4"})") +
        R"(], "rewarded": [)" + Element("r.app", R"({"html": "https://cdn.example.com/r.html", "video": "http://127.0.0.1:8080/r.mp4"})") +
        "]");
    Testing::LogCapture log;
    const QueueAnswer answer = QueueAnswerReader::Read(body, options);
    ASSERT_EQ(answer.waterfalls.size(), 4u);
    EXPECT_EQ(answer.waterfalls[0].first, AdUnit::Banner);
    // The wire name "video" stands for the embedded square unit, not for the kind of media.
    EXPECT_EQ(answer.waterfalls[1].first, AdUnit::EmbeddedSquare);
    EXPECT_EQ(answer.waterfalls[2].first, AdUnit::Interstitial);
    EXPECT_EQ(answer.waterfalls[3].first, AdUnit::Rewarded);

    const WaterfallEntry& banner = answer.waterfalls[0].second.at(0);
    EXPECT_EQ(banner.internalId, "b.app");
    EXPECT_EQ(banner.targetPlacement, "default");
    EXPECT_EQ(banner.hostAssetUrl, "https://cdn.example.com/banner.html");
    // The banner's picture is filed under the key "video" as well, so the key says nothing about
    // the media type.
    EXPECT_EQ(banner.contentAssetsUrl.at("video"), "https://cdn.example.com/b.png") << "320 wide: the standard picture";
    EXPECT_EQ(banner.creationId, "https://cdn.example.com/b.png");
    EXPECT_EQ(banner.displayName, "Name b.app");
    EXPECT_EQ(banner.mediaType, "game");
    EXPECT_EQ(banner.appStoreProductPageId, "page");
    EXPECT_EQ(banner.impressionUrl, "https://t.example.com/i");
    EXPECT_EQ(banner.clickUrl, "https://t.example.com/c");

    const WaterfallEntry& square = answer.waterfalls[1].second.at(0);
    // An embedded square has no page around its video; the banner takes its page from the options,
    // and the rewarded ad from its own "html" asset.
    EXPECT_TRUE(square.hostAssetUrl.empty());
    EXPECT_EQ(square.contentAssetsUrl.at("video"), "https://cdn.example.com/s.mp4");
    const WaterfallEntry& rewarded = answer.waterfalls[3].second.at(0);
    EXPECT_EQ(rewarded.hostAssetUrl, "https://cdn.example.com/r.html");
    EXPECT_EQ(rewarded.creationId, "http://127.0.0.1:8080/r.mp4") << "plain http is fine on the loopback";
    EXPECT_EQ(log.Count("[vuxo]"), 0u);
}

TEST_F(QueueAnswerTest, OnlyTheAskedUnitsAreReadAndEmptyOnesAreReported) {
    // Rewarded is the only unit left on, so the empty banner list goes unmentioned.
    options.queryForBanners = options.queryForEmbeddedSquare = options.queryForInterstitials = false;
    Testing::LogCapture log;
    EXPECT_TRUE(QueueAnswerReader::Read(Answer(R"("banner": [], "rewarded": [])"), options).waterfalls.empty());
    EXPECT_TRUE(log.Contains("[vuxo] Response for rewarded was successful, but the queue is empty!"));
    EXPECT_FALSE(log.Contains("banners"));

    options.queryForBanners = options.queryForEmbeddedSquare = options.queryForInterstitials = true;
    // The answer read next has no members in ad_units, and a missing unit is reported just like
    // one with an empty list.
    Testing::LogCapture all;
    (void)QueueAnswerReader::Read(Answer(""), options);
    for (const char* unit : {"banners", "embedded squares", "interstitials"})
        EXPECT_TRUE(all.Contains(std::string("[vuxo] Response for ") + unit + " was successful, but the queue is empty!"))
            << unit;
}

TEST_F(QueueAnswerTest, BadAnswersAreLoggedAndGiveNothing) {
    struct Case {
        std::string body;
        const char* logged;
    };
    // The oversized body has 2 * 1048576 + 2 = 2097154 bytes and is refused although its JSON is
    // valid. An empty body counts as null, not as a syntax error. In the last case the JSON parses
    // but the types are wrong: nothing may come out, and nullptr means that no log line is
    // demanded.
    const std::vector<Case> cases = {
        {R"({"app": "com.rovanto.game"})", "[vuxo] Exception during communication with server."},
        {"{not json", "[vuxo] Exception during communication with server."},
        {"null", "[vuxo] Queue response was successful, but the response body is null!"},
        {"", "[vuxo] Queue response was successful, but the response body is null!"},
        {std::string(2 * 1024 * 1024, ' ') + "{}", "larger than the 1048576 accepted"},
        {R"({"app": 5, "ad_units": {"video": 7, "banner": {"x": 1}, "rewarded": ["a", 3, null]}})", nullptr},
    };
    for (const Case& c : cases) {
        Testing::LogCapture log;
        const QueueAnswer answer = QueueAnswerReader::Read(c.body, options);
        EXPECT_TRUE(answer.waterfalls.empty()) << c.body.substr(0, 60);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.body.substr(0, 60);
        }
    }
}

TEST_F(QueueAnswerTest, UnusableElementsAreDroppedNamingUnitAndField) {
    const std::string good = Element("ok.app", R"({"video": "https://cdn.example.com/ok.mp4"})");
    struct Case {
        std::string element;
        const char* warning;
    };
    // Plain http is refused for an asset on a host other than the loopback, whereas an impression
    // address may be http or https.
    const std::vector<Case> cases = {
        {Element("", R"({"video": "https://cdn.example.com/a.mp4"})"), R"("app_id" is missing)"},
        {Element("a", R"({})"), R"("assets.video" is missing)"},
        {Element("a", R"({"video": "http://cdn.example.com/a.mp4"})"), R"("assets.video" is not an https address)"},
        {Element("a", R"({"video": "file:///etc/passwd"})"), R"("assets.video" is not an https address)"},
        {Element("a", R"({"video": "https://cdn.example.com/a.mp4"})", "javascript:alert(1)"),
         R"("impression_url" is not an http or https address)"},
    };
    for (const Case& c : cases) {
        Testing::LogCapture log;
        // The bad element comes first, at index 0, followed by a good one, which proves that
        // reading goes on after a drop.
        const QueueAnswer answer = QueueAnswerReader::Read(Answer(R"("video": [)" + c.element + "," + good + "]"), options);
        EXPECT_TRUE(log.Contains(std::string("[vuxo] Dropped video element 0: ") + c.warning)) << c.warning;
        ASSERT_EQ(answer.waterfalls.size(), 1u) << c.warning;
        ASSERT_EQ(answer.waterfalls[0].second.size(), 1u) << c.warning;
        EXPECT_EQ(answer.waterfalls[0].second[0].internalId, "ok.app");
    }

    Testing::LogCapture log;
    const std::string pageless = Element("p", R"({"video": "https://cdn.example.com/p.mp4"})");
    // The only element is dropped, so the unit gives no waterfall at all instead of an empty one.
    EXPECT_TRUE(QueueAnswerReader::Read(Answer(R"("interstitial": [)" + pageless + "]"), options).waterfalls.empty());
    EXPECT_TRUE(log.Contains(R"([vuxo] Dropped interstitial element 0: "assets.html" is missing)"));
}

TEST_F(QueueAnswerTest, AnotherAppIsWarnedAboutAndAUnitKeepsItsFirstFiftyElements) {
    std::string many;
    for (int i = 0; i < 60; ++i)
        many += (i ? "," : "") + Element("app" + std::to_string(i), R"({"video": "https://cdn.example.com/v.mp4"})");
    Testing::LogCapture log;
    const QueueAnswer answer = QueueAnswerReader::Read(Answer(R"("video": [)" + many + "]", "com.other"), options);
    EXPECT_TRUE(log.Contains("[vuxo] Queue response has a different app id than queried!. Queried: `com.rovanto.game` Got: `com.other`"));
    EXPECT_TRUE(log.Contains("[vuxo] Response for embedded squares has 60 elements; only the first 50 are used."));
    // A different app id brings only a warning; the elements are still used. With app0 to app59
    // given and 50 kept, the last is app49, which shows that the front of the list is kept.
    ASSERT_EQ(answer.waterfalls.size(), 1u);
    ASSERT_EQ(answer.waterfalls[0].second.size(), 50u);
    EXPECT_EQ(answer.waterfalls[0].second.back().internalId, "app49");
}

TEST_F(QueueAnswerTest, PayloadWritesTheWireNames) {
    QueuePayload payload;
    payload.idfa = "00000000-0000-0000-0000-000000000000";
    payload.appId = "com.rovanto.game";
    payload.deviceRegion = "DE";
    payload.deviceLanguage = "de";
    payload.adUnits = {"banner", "rewarded"};
    const std::string text = Serialization::Json::Json::SerializeToString(payload);
    // Each member is searched for by itself, so their order is not fixed. No value is set for idfv
    // here, but its name must still be written.
    for (const char* member : {R"("idfa":"00000000-0000-0000-0000-000000000000")", R"("app_id":"com.rovanto.game")",
                               R"("device_region":"DE")", R"("device_language":"de")", R"("ad_units":["banner","rewarded"])",
                               R"("idfv":)"})
        EXPECT_NE(text.find(member), std::string::npos) << member << " in " << text;
}

TEST(VuxoConfigNode, UpgradeMovesOnlyTheFormerPlainDefaultToHttps) {
    VuxoConfigNode node;
    // UpgradeVersion reports whether it changed something: false for a fresh node, true for one on
    // the former default. Another address stays as it is, even with plain http.
    EXPECT_FALSE(node.UpgradeVersion());
    node.serviceUrl = VuxoConfigNode::FormerDefaultServiceUrl;
    EXPECT_TRUE(node.UpgradeVersion());
    EXPECT_EQ(node.serviceUrl, VuxoConfigNode::DefaultServiceUrl);
    node.serviceUrl = "http://my.server.example/";
    EXPECT_FALSE(node.UpgradeVersion());
    EXPECT_EQ(node.serviceUrl, "http://my.server.example/");
}

} // namespace
} // namespace Velmora::CrossPromo::Vuxo
