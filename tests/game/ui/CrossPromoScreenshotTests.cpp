/*
 * Serves creative files from a local server, feeds them to a cross-promotion service the fixture
 * owns, and checks by pixel that the ads appear on the game's screen. A test first delivers a
 * creative, which runs frames until the unit reports an ad, then shows the ad and samples the
 * captured frame. The asset service has to be running before the cross-promotion service that
 * reaches it through a callback, and teardown stops the two in the opposite order.
 */
#include "core/Core.h"
#include "crosspromo/CrossPromoService.h"
#include "crosspromo/IAdUnitController.h"
#include "crosspromo/ads/Banner.h"
#include "crosspromo/ads/Interstitial.h"
#include "crosspromo/ads/Rewarded.h"
#include "game/ui/EmbeddedSquareAdPlayer.h"
#include "game/ui/MenuWindows.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "plugins/webview/SimulatedWebView.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "assets/AssetsService.h"
#include "tests/crosspromo/support/CrossPromoFakes.h"
#include "tests/crosspromo/support/CrossPromoTestSupport.h"
#include "tests/game/support/GameFrameTest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Game::UI {
namespace {

using Testing::PixelAt;
using Testing::Rgba;
using Velmora::CrossPromo::AdUnit;
using Velmora::CrossPromo::CrossPromoService;
using Velmora::CrossPromo::WaterfallEntry;

// Binary mode keeps image bytes unchanged on platforms that translate line ends. A file that can't
// be opened gives an empty string here, not a failure.
std::string Fixture(const std::string& name) {
    std::ifstream file(std::filesystem::path(ROVANTO_FIXTURES_DIR) / "crosspromo" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The started game with creatives served on the loopback and handed to the running service's
// units as its server would; the web-view simulation draws what is shown.
class CrossPromoScreenshotTest : public GameTesting::GameFrameTest {
protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // before the fixture touches the game.
        if (IsSkipped())
            return;
        // The game's tests start neither the cross-promotion nor the asset service: the test's own,
        // whose units it fills as the server would.
        assets.SetBehaviourHost(Velmora::Core::BehaviourHost());
        assets.Initialize();
        owned = std::make_shared<CrossPromoService>(Testing::FakeCrossPromoTypes(), [this] { return &assets; });
        owned->Initialize();
        service = owned.get();
        // The menu's square player finds its service through this hook; the lambda reads the
        // member when called, not now.
        ui->menuHud->embeddedSquareAdPlayer->findService = [this] { return service; };
        NativePlugins::RegisterSimulatedWebViews(catalogue);
        for (const char* file : {"square.gif", "banner.png", "fullscreen.png", "host.html"})
            creatives.Put(file, Fixture(file));
    }
    void TearDown() override {
        // TearDown runs even after a skipped SetUp, when neither service was started, hence the
        // checks. The cross-promotion service stops first because its callback hands out the asset
        // service.
        if (owned && owned->IsInitialized())
            owned->Deinitialize();
        if (assets.IsInitialized())
            assets.Deinitialize();
        // The bridges are set through static calls, so they are cleared here to keep the
        // simulation out of the next test.
        NativePlugins::PluginBridges::Set<NativePlugins::IWebViewBanner>(nullptr);
        NativePlugins::PluginBridges::Set<NativePlugins::IWebViewInterstitial>(nullptr);
        NativePlugins::PluginBridges::Set<NativePlugins::IWebViewRewarded>(nullptr);
        NativePlugins::PluginSimulation::Current().Reset();
    }

    // With an empty host the entry gets no host page and the wait ignores it. An idle download
    // manager alone proves nothing, since it is also idle before the first request; so the
    // server's hit counts and the unit's own availability are asked for too. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    void Deliver(AdUnit unit, const std::string& content, const std::string& host) {
        WaterfallEntry entry;
        entry.internalId = "com.tarnwick.other";
        entry.targetPlacement = "default";
        entry.contentAssetsUrl = {{"video", creatives.Url(content)}};
        entry.hostAssetUrl = host.empty() ? std::string() : creatives.Url(host);
        entry.creationId = creatives.Url(content);
        service->GetAdUnitController(unit)->SetWaterfallsData({entry});
        ASSERT_TRUE(RunUntil([&] {
            return creatives.Hits(content) > 0 && (host.empty() || creatives.Hits(host) > 0) &&
                   service->AssetsDownloadManager()->ActiveDownloads() == 0 && service->IsAdAvailable(unit);
        }));
    }
    // Frames with a little real time each, so that downloads on the network thread arrive.
    bool RunUntil(const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that already holds costs nothing.
        // Giving up takes 2000 rounds of at least 2 ms, that is four seconds or more.
        for (int i = 0; i < 2000 && !done(); ++i) {
            game.host->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more, so that a condition met by the very last frame still counts.
        return done();
    }
    // Laying out first gives elements shown since the last frame their place, and the bounds a
    // test reads afterwards match the picture.
    Runtime::Image Shot(const std::string& name) {
        (void)Runtime::UI::Canvas::LayoutAll(game.host->world(), glm::vec2(kSize));
        return Frame(name);
    }
    // The fraction runs from 0 to 1 on each axis: bounds from (100, 200) to (300, 400) with {0.5,
    // 0.5} give (200, 300).
    static glm::vec2 Inside(const Runtime::UI::Rect& bounds, glm::vec2 fraction) {
        return bounds.min + (bounds.max - bounds.min) * fraction;
    }

    // Declared before the service so that it is destroyed after it.
    Velmora::Assets::AssetsService assets;
    std::shared_ptr<CrossPromoService> owned;
    CrossPromoService* service = nullptr;
    NativePlugins::PluginCatalogue catalogue;
    Testing::CreativeServer creatives;
};

TEST_F(CrossPromoScreenshotTest, TheMenuSquarePlaysAServedCreativeInItsFrame) {
    auto* player = ui->menuHud->embeddedSquareAdPlayer;
    ASSERT_NE(player, nullptr);
    Deliver(AdUnit::EmbeddedSquare, "square.gif", "");
    player->Initialize(true);
    ASSERT_TRUE(RunUntil([&] { return player->CurrentAd() != nullptr; }));
    const auto frame = Shot("crosspromo-square");
    const auto video = Runtime::UI::RectOf(player->image->gameObject()).WorldBounds();
    const auto border = Runtime::UI::RectOf(*player->frame).WorldBounds();
    EXPECT_TRUE(Testing::Near(PixelAt(frame, Inside(video, {0.5f, 0.5f})), Rgba{255, 0, 255, 255}, 8))
        << "the creative's first frame fills the square";
    // A point 1.5 pixels in from the left edge at mid-height lies on the border strip, not on the
    // video. The expected colour is read from the frame's own image, so recolouring the frame
    // doesn't break the test.
    EXPECT_TRUE(Testing::Near(PixelAt(frame, {border.min.x + 1.5f, (border.min.y + border.max.y) / 2}),
                              Testing::ToRgba(player->frame->GetComponent<Runtime::UI::Image>()->colour), 8))
        << "the frame shows around it";
}

TEST_F(CrossPromoScreenshotTest, TheWebViewSimulationDrawsBannerInterstitialAndRewarded) {
    // Taken before any ad is shown, as the reference for what the game alone looks like.
    const auto menu = Shot("crosspromo-menu");
    Deliver(AdUnit::Banner, "banner.png", "host.html");
    const auto banner = service->GetAd<Velmora::CrossPromo::Banner>();
    ASSERT_TRUE(banner);
    banner->Show();
    const auto withBanner = Shot("crosspromo-banner");
    const glm::vec2 bottomMiddle{kSize.x / 2.0f, 3.0f};
    EXPECT_TRUE(Testing::Near(PixelAt(withBanner, bottomMiddle), Rgba{255, 128, 0, 255}, 8)) << "the banner's picture";
    EXPECT_TRUE(Testing::Near(PixelAt(withBanner, {2.0f, kSize.y / 2.0f}), PixelAt(menu, {2.0f, kSize.y / 2.0f}), 4))
        << "the rest of the screen is the game's";
    // The banner is removed before the full-screen ads, because their corner check compares with
    // the menu shot, which has no banner in it.
    banner->Destroy();

    for (const AdUnit unit : {AdUnit::Interstitial, AdUnit::Rewarded}) {
        Deliver(unit, "fullscreen.png", "host.html");
        const auto ad = service->GetAd(unit);
        ASSERT_TRUE(ad);
        ad->Show();
        const auto shown = Shot(unit == AdUnit::Interstitial ? "crosspromo-interstitial" : "crosspromo-rewarded");
        EXPECT_TRUE(Testing::Near(PixelAt(shown, {kSize.x / 2.0f, kSize.y / 2.0f}), Rgba{0, 160, 96, 255}, 8));
        // The corner lies outside the creative's picture, so a change there comes from what the
        // overlay draws over the game.
        EXPECT_FALSE(Testing::Near(PixelAt(shown, {2.0f, 2.0f}), PixelAt(menu, {2.0f, 2.0f}), 4)) << "the game is dimmed";
        auto* overlay = game.host->world().Find(std::string("[sim] ") + (unit == AdUnit::Interstitial
                                                                            ? NativePlugins::IWebViewInterstitial::ClassName
                                                                            : NativePlugins::IWebViewRewarded::ClassName));
        ASSERT_NE(overlay, nullptr);
        EXPECT_NE(game.host->world().Find(overlay->name() + "/Close"), nullptr);
        ad->Hide();
        // The overlay is destroyed by hand and a frame run, so the interstitial's can't show up in
        // the rewarded ad's shot.
        game.host->world().Destroy(*overlay);
        game.host->RunFrames(1);
    }
}

} // namespace
} // namespace Game::UI
