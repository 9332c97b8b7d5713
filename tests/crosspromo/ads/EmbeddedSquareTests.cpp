/*
 * Exercises the embedded square advert on a simulated world: showing, clicking, hiding and
 * failing, and then the player component that drives it from a UI object. A SquareWorld starts the
 * service with a chosen click behaviour, serves fixture files as creatives and waits for them,
 * after which a test takes a square and shows it on a host object with a texture. Frames are run
 * by hand, so a clip ends only when the test lets time pass. Impressions and clicks are counted
 * through the shared scripted targets.
 */
#include "crosspromo/ads/EmbeddedSquare.h"

#include "crosspromo/controllers/AdUnitControllerBase.h"
#include "crosspromo/data/AdQueue.h"
#include "runtime/ui/RectTransform.h"

#include "crosspromo/CrossPromoService.h"
#include "crosspromo/player/EmbeddedSquareAdPlayer.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/render/DynamicTextures.h"
#include "runtime/ui/Image.h"
#include "runtime/video/VideoPlayer.h"
#include "tests/crosspromo/support/CrossPromoFakes.h"
#include "tests/crosspromo/support/CrossPromoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Velmora::CrossPromo {
namespace {

using Testing::FakeWaterfallSource;
using Testing::PumpUntil;
using Testing::ScriptedTargets;

// Binary mode keeps the picture bytes unchanged. A missing file gives an empty string and no
// error, so a misspelled name shows up only later, as a creative that does not work.
std::string Fixture(const std::string& name) {
    std::ifstream file(std::filesystem::path(ROVANTO_FIXTURES_DIR) / "crosspromo" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A started service whose square unit holds the creatives named (fixture files served on the
// loopback), all downloaded; impressions and clicks go to scripted targets.
struct SquareWorld : Testing::CrossPromoDownloads {
    // The number goes into the configuration as it is. The click test below shows its effect: 0
    // keeps the creative, 1 moves to the next and 2 hides the square.
    explicit SquareWorld(int behaviourOnClick = 1)
        : CrossPromoDownloads(R"("CrossPromo": {"waterfallsSource": "Testing.FakeWaterfallSource",
              "embeddedSquareConfiguration": {"behaviourOnClick": )" +
                              std::to_string(behaviourOnClick) + "}}") {
        Testing::RegisterCrossPromoOnce();
        ScriptedTargets::Reset();
        // Both targets accept at once, so impressions and clicks finish inside the call that
        // starts them. A test that wants a slow target replaces the script after construction.
        ScriptedTargets::behaviours["impression0"] = [](const DisplayedAdInfo&, TargetResultCallback done) { done(true); };
        ScriptedTargets::behaviours["click80"] = [](const DisplayedAdInfo&, TargetResultCallback done) { done(true); };
        service = std::make_shared<CrossPromoService>(Testing::FakeCrossPromoTypes(), [this] { return &assetsService; });
        service->Initialize();
        texture = Runtime::DynamicTextures::Current().Create(32, 32);
    }
    // The service stops before the texture that squares were shown on is released, and the scripts
    // go last because the service may use them until it has stopped.
    ~SquareWorld() {
        service->Deinitialize();
        Runtime::DynamicTextures::Current().Release(texture);
        ScriptedTargets::Reset();
    }
    // All files go to one placement in the order given, so the first name is the creative shown
    // first. The tests pass at most two, which matches the square's default of two adverts
    // downloaded in advance.
    void Deliver(const std::vector<std::string>& files) {
        std::vector<WaterfallEntry> entries;
        for (const auto& file : files) {
            creatives.Put(file, Fixture(file));
            WaterfallEntry entry;
            entry.internalId = "app." + file;
            entry.targetPlacement = "default";
            entry.contentAssetsUrl = {{"video", creatives.Url(file)}};
            entry.creationId = creatives.Url(file);
            entries.push_back(entry);
        }
        FakeWaterfallSource::lookup(AdUnit::EmbeddedSquare)->SetWaterfallsData(entries);
        // Every creative fetched before the test looks; no lookup meanwhile, since a lookup that
        // meets a creative still on its way moves the rotation past it.
        EXPECT_TRUE(PumpUntil([&] {
            return std::all_of(files.begin(), files.end(), [&](const std::string& file) { return creatives.Hits(file) > 0; }) &&
                   service->AssetsDownloadManager()->ActiveDownloads() == 0;
        }));
    }
    // Null when the service has no advert ready, because casting an empty pointer gives an empty
    // pointer again.
    std::shared_ptr<EmbeddedSquare> Square() {
        return std::dynamic_pointer_cast<EmbeddedSquare>(service->GetAd(AdUnit::EmbeddedSquare));
    }
    // Counts only the first target in the chain. It is asked once per impression, so the number of
    // its calls is the number of impressions.
    int Impressions() const {
        return static_cast<int>(std::count(ScriptedTargets::calls.begin(), ScriptedTargets::calls.end(), "impression0"));
    }

    std::shared_ptr<CrossPromoService> service;
    std::uint32_t texture = 0;
    // Created in the world held by the base class, which is already built when the members are
    // initialized.
    Runtime::GameObject& hostObject = host.world().CreateGameObject("SquareHost");
};

TEST(EmbeddedSquareTest, TheEndOfAVideoPlaysTheNextLoopsOrHidesByTheFlags) {
    struct Case {
        const char* name;
        bool autoNext, loop;
        const char* appAfter; // nullptr: hidden
    };
    // Each case starts with square.gif. With autoNext its end brings still.png even though loop is
    // also set; with loop alone the clip stays; with neither the square hides.
    for (const Case& c : {Case{"next", true, true, "app.still.png"}, Case{"loop", false, true, "app.square.gif"},
                          Case{"hide", false, false, nullptr}}) {
        SCOPED_TRACE(c.name);
        SquareWorld world;
        world.Deliver({"square.gif", "still.png"});
        const auto square = world.Square();
        ASSERT_TRUE(square);
        square->AutoDisplayNextCreation = c.autoNext;
        square->LoopCreationInManualMode = c.loop;
        int hiddenCalls = 0;
        std::vector<std::string> events;
        // The connections are declared after the list they write to and after the square, so they
        // are cut before either of those goes away.
        ScopedConnection shown = square->Shown().Add([&] { events.push_back("shown"); });
        ScopedConnection hidden = square->Hidden().Add([&] { events.push_back("hidden"); });
        square->Show(world.texture, &world.hostObject, [&](EmbeddedSquare&) { ++hiddenCalls; });
        EXPECT_EQ(square->CurrentlyDisplayedAdInfo().promotedAppId, "app.square.gif");
        // The player may loop by itself only in manual mode. If it looped while the next creative
        // is wanted, the clip would not end and the switch would not happen.
        EXPECT_EQ(square->Player()->isLooping, !c.autoNext && c.loop);
        EXPECT_EQ(world.Impressions(), 1);
        world.host.RunFrames(60); // the clip is 0.7 s long
        if (c.appAfter != nullptr) {
            EXPECT_FALSE(square->IsDestroyed());
            EXPECT_EQ(square->CurrentlyDisplayedAdInfo().promotedAppId, c.appAfter);
            EXPECT_EQ(hiddenCalls, 0);
            // A loop does not count as a new start: the looping clip stays at 1, while moving on
            // to the still picture makes 2.
            EXPECT_EQ(world.Impressions(), c.autoNext ? 2 : 1) << "one impression per creative that starts";
        } else {
            EXPECT_TRUE(square->IsDestroyed());
            EXPECT_EQ(hiddenCalls, 1);
            EXPECT_EQ(events.back(), "hidden");
            // Hiding removes the player component the square used, but the host object itself
            // remains and belongs to the world.
            EXPECT_EQ(world.hostObject.GetComponent<Runtime::VideoPlayer>(), nullptr);
        }
    }
}

TEST(EmbeddedSquareTest, AClickRaisesClickedThenActsByTheConfiguredBehaviour) {
    struct Case {
        int behaviour;
        bool hidden;
        const char* appAfter;
    };
    // With two creatives delivered, staying on square.gif and moving on to still.png can be told
    // apart. The hiding case has no creative afterwards and is judged by its events.
    for (const Case& c : {Case{0, false, "app.square.gif"}, Case{1, false, "app.still.png"}, Case{2, true, nullptr}}) {
        SCOPED_TRACE(c.behaviour);
        SquareWorld world(c.behaviour);
        world.Deliver({"square.gif", "still.png"});
        const auto square = world.Square();
        std::vector<std::string> events;
        ScopedConnection clicked = square->Clicked().Add([&] { events.push_back("clicked"); });
        ScopedConnection hidden = square->Hidden().Add([&] { events.push_back("hidden"); });
        square->Show(world.texture, &world.hostObject, [](EmbeddedSquare&) {});
        square->Click();
        // The order matters: listeners hear of the click before the square goes away. The target
        // accepts at once, so both events are in when Click returns.
        EXPECT_EQ(events, c.hidden ? (std::vector<std::string>{"clicked", "hidden"}) : std::vector<std::string>{"clicked"});
        if (c.appAfter != nullptr) {
            EXPECT_EQ(square->CurrentlyDisplayedAdInfo().promotedAppId, c.appAfter);
        }
        // The click target is asked once whatever the square does afterwards.
        EXPECT_EQ(std::count(ScriptedTargets::calls.begin(), ScriptedTargets::calls.end(), "click80"), 1);
    }
}

// Behaviour 0 leaves the square in place, so the same object can be clicked again once the first
// click has ended.
TEST(EmbeddedSquareTest, ASecondClickWhileTheFirstRunsIsIgnored) {
    SquareWorld world(0);
    world.Deliver({"square.gif"});
    TargetResultCallback held;
    // Keeping the callback leaves the click running until the test answers it.
    ScriptedTargets::behaviours["click80"] = [&](const DisplayedAdInfo&, TargetResultCallback done) { held = std::move(done); };
    const auto square = world.Square();
    int clicks = 0;
    ScopedConnection clicked = square->Clicked().Add([&] { ++clicks; });
    square->Show(world.texture, &world.hostObject, [](EmbeddedSquare&) {});
    square->Click();
    square->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(square->IsClickRunning());
    // The answer ends the running click, and only then does another Click raise the event again.
    held(true);
    EXPECT_FALSE(square->IsClickRunning());
    square->Click();
    EXPECT_EQ(clicks, 2);
}

TEST(EmbeddedSquareTest, ManualImpressionsAndArgumentChecks) {
    SquareWorld world;
    world.Deliver({"square.gif"});
    const auto square = world.Square();
    Testing::LogCapture log;
    // A refused Show logs the argument and leaves the square usable, as the same object is shown
    // properly further down.
    square->Show(world.texture, nullptr, [](EmbeddedSquare&) {});
    EXPECT_TRUE(log.Contains("Parameter name: host"));
    // Host and handler are both missing here, and the handler is reported.
    square->Show(world.texture, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("Parameter name: hideElementDisplayingAdHandler"));
    square->Show();
    EXPECT_TRUE(log.Contains(EmbeddedSquare::PlainShowMessage));

    // Automatic impressions are on by default, and a manual call is then ignored so that a display
    // is not counted twice.
    square->Impress();
    EXPECT_EQ(world.Impressions(), 0) << "the square runs its own impressions";
    square->AutoExecuteImpression = false;
    square->Show(world.texture, &world.hostObject, [](EmbeddedSquare&) {});
    EXPECT_EQ(world.Impressions(), 0);
    // In manual mode each call counts, unlike the rewarded advert, which reports one impression
    // per object.
    square->Impress();
    square->Impress();
    EXPECT_EQ(world.Impressions(), 2);
}

// The file is served and downloaded like any other, so a square is given out; the fault appears
// only when Show tries to decode it. No frames are run, so the failure event and the hide handler
// both come within Show.
TEST(EmbeddedSquareTest, AnUndecodableCreativeFailsHidesAndCountsNoImpression) {
    SquareWorld world;
    world.Deliver({"broken.gif"});
    const auto square = world.Square();
    ASSERT_TRUE(square);
    int failed = 0, hideCalls = 0;
    ScopedConnection showFailed = square->ShowFailed().Add([&] { ++failed; });
    square->Show(world.texture, &world.hostObject, [&](EmbeddedSquare&) { ++hideCalls; });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(hideCalls, 1);
    EXPECT_TRUE(square->IsDestroyed());
    EXPECT_EQ(world.Impressions(), 0);
}

TEST(EmbeddedSquareAdPlayerTest, PlaysWhatTheServiceHasShowsItsFrameAndStaysSilentOnceTheSquareHides) {
    SquareWorld world(2);
    auto& object = Runtime::UI::CreateUiObject(world.host.world(), "Square");
    // The component finds the service through a replaceable function, which lets the test supply
    // its own and count how often it is asked.
    auto& player = object.AddComponent<EmbeddedSquareAdPlayer>();
    player.renderTextureResolution = 64;
    int asked = 0;
    player.findService = [&] {
        ++asked;
        return world.service.get();
    };
    // The first frame lets the component set itself up; the frame object is expected only after
    // it.
    world.host.RunFrames(1);
    ASSERT_NE(player.frame, nullptr);
    // Initialized as switched off, the player must not even look for the service, and its frame
    // stays hidden.
    player.Initialize(false);
    world.host.RunFrames(2);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(player.frame->activeSelf());

    // Switched on without an advert, the player keeps trying: after the delivery one more frame is
    // enough, with no second Initialize.
    player.Initialize(true);
    world.host.RunFrames(2);
    EXPECT_FALSE(player.isShowingAd) << "no ad yet";
    world.Deliver({"square.gif"});
    world.host.RunFrames(1);
    ASSERT_TRUE(player.isShowingAd);
    ASSERT_TRUE(player.CurrentAd());
    EXPECT_TRUE(player.frame->activeSelf());
    // The image has to draw the player's own texture, and the pixel check shows that the
    // creative's picture has reached it.
    EXPECT_EQ(player.image->sprite->texture, player.RenderTexture());
    EXPECT_EQ(Runtime::DynamicTextures::Current().Pixels(player.RenderTexture())->At(10, 10)[0], 255);

    player.OnClick(); // behaviour "Hide"
    world.host.RunFrames(1);
    EXPECT_FALSE(player.CurrentAd());
    EXPECT_FALSE(player.frame->activeSelf());
    // The service still has its creative, so only the player's own restraint keeps a new square
    // from appearing in these frames.
    world.host.RunFrames(3);
    EXPECT_FALSE(player.CurrentAd()) << "no second square while the menu stays open";

    // The id is kept beforehand because the check after Deinitialize asks whether that very
    // texture was released.
    const std::uint32_t texture = player.RenderTexture();
    player.Deinitialize();
    EXPECT_FALSE(Runtime::DynamicTextures::Current().Exists(texture));
}

} // namespace
} // namespace Velmora::CrossPromo
