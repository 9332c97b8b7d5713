/*
 * Tests the rewarded, interstitial and banner mechanisms one at a time, each as a component in a
 * test world with a fake provider and fake cross-promotion adverts in place of real ones. The
 * shared fixture feeds parameters through maps and writes the mechanism's events into one list, so
 * the order of different events can be compared. A test queues adverts, makes a request, raises
 * the advert's events by hand and then advances frames or time. Who served a request is read from
 * the provider's call list and the cross-promotion log.
 */
#include "sdk/ads/BannerMechanism.h"
#include "sdk/ads/InterstitialMechanism.h"
#include "sdk/ads/RewardedMechanism.h"

#include "runtime/objects/GameObject.h"
#include "runtime/testing/TestHost.h"
#include "tests/sdk/support/FakeAds.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>

namespace Tarnwick::Oxbrel {
namespace {

using Testing::FakeCrossPromo;
using Testing::FakeProvider;

// `connections` is declared last and so is released first, while the event list and the world
// holding the mechanism still exist.
class MechanismTest : public testing::Test {
protected:
    // The callbacks look the key up when they are called, so a test can change `parameters` after
    // the wiring. `operator[]` adds an empty text for an unknown key, which is how a missing
    // parameter reads as "".
    void Wire(MechanismDependencies& dependencies) {
        dependencies.getParameter = [this](const std::string& key) { return parameters[key]; };
        dependencies.getLocalParameter = [this](const std::string& key) { return local[key]; };
        crossPromo.Install(dependencies);
    }
    // The name is captured by value, because the handler outlives this call.
    void Record(Runtime::Event<>& event, std::string name) {
        connections.emplace_back(event.Add([this, name] { events.push_back(name); }));
    }
    // For events that carry a placement: the text is appended, so a display for "FreeCoins" is
    // recorded as "Display FreeCoins".
    void Record(Runtime::Event<const std::string&>& event, std::string name) {
        connections.emplace_back(event.Add([this, name](const std::string& text) { events.push_back(name + " " + text); }));
    }
    // Covers the empty list, where `back()` would be undefined.
    [[nodiscard]] std::string Last() const { return events.empty() ? "" : events.back(); }

    Runtime::TestHost host;
    FakeProvider provider;
    FakeCrossPromo crossPromo;
    std::map<std::string, std::string> parameters;
    std::map<std::string, std::string> local;
    std::vector<std::string> events;
    std::vector<Runtime::ScopedConnection> connections;
};

// --- Rewarded -----------------------------------------------------------------------------------

class RewardedMechanismTest : public MechanismTest {
protected:
    void SetUp() override {
        mechanism = &host.world().CreateGameObject("RewardedMechanism").AddComponent<RewardedMechanism>();
        Wire(mechanism->dependencies);
        Record(mechanism->VideoDisplayEvent, "Display");
        Record(mechanism->VideoSuccessEvent, "Success");
        Record(mechanism->VideoFailEvent, "Fail");
        Record(mechanism->VideoCanceledEvent, "Canceled");
        Record(mechanism->VideoClickEvent, "Click");
        Record(mechanism->VideoCachedSuccessfulEvent, "Cached");
    }
    // Not owned: the component belongs to its game object in the host's world.
    RewardedMechanism* mechanism = nullptr;
};

TEST_F(RewardedMechanismTest, IntervalThreeShowsCrossPromotionOnEveryThirdRequest) {
    provider.videoAvailable = true;
    mechanism->SetAdsProvider(&provider);
    // Parameters take effect only when `GetConfiguration` reads them, so they are set before that
    // call.
    parameters["VuxoRewardedInterval"] = "3";
    mechanism->GetConfiguration();
    EXPECT_EQ(mechanism->CpRewardedInterval(), 3);
    EXPECT_EQ(crossPromo.handedOut, 0); // no provider video shown yet: nothing is loaded ahead
    std::vector<std::shared_ptr<Testing::FakeAd>> ads;
    // Three adverts are queued but only two are shown in six requests. The spare one keeps the
    // source from running dry when the mechanism asks ahead. The `true` makes each of them grant
    // its reward.
    for (int i = 0; i < 3; ++i)
        ads.push_back(crossPromo.Queue("cp" + std::to_string(i), true));

    std::vector<std::string> shown;
    std::size_t nextAd = 0;
    for (int request = 1; request <= 6; ++request) {
        // Both sizes are noted before the request; the list that has grown afterwards tells who
        // served it.
        const auto calls = provider.calls.size();
        const auto logged = crossPromo.log.size();
        mechanism->ShowRewarded("FreeCoins");
        if (provider.calls.size() > calls) {
            shown.push_back("provider");
            continue;
        }
        ASSERT_EQ(crossPromo.log.size(), logged + 1);
        EXPECT_EQ(crossPromo.log.back(), "cp" + std::to_string(nextAd) + ".Show");
        shown.push_back("cross-promotion");
        // Closing the advert does not end the request at once: the outcome comes with the next
        // frame, so the frame has to pass before "Success" is checked and before the next request
        // is made.
        ads[nextAd++]->hidden.Raise();
        host.RunFrames(1);
        EXPECT_EQ(Last(), "Success");
    }
    // With interval 3, requests 3 and 6 go to cross-promotion and 1, 2, 4 and 5 to the provider,
    // hence four provider videos.
    EXPECT_EQ(shown, (std::vector<std::string>{"provider", "provider", "cross-promotion", "provider", "provider",
                                               "cross-promotion"}));
    EXPECT_EQ(provider.Count("ShowVideo FreeCoins"), 4);
}

TEST_F(RewardedMechanismTest, WithoutACrossPromotionAdvertOnItsTurnTheProviderShowsAndTheNextTriesAgain) {
    provider.videoAvailable = true;
    mechanism->SetAdsProvider(&provider);
    parameters["VuxoRewardedInterval"] = "2";
    mechanism->GetConfiguration();
    mechanism->ShowRewarded("FreeCoins");
    mechanism->ShowRewarded("FreeCoins"); // its turn, nothing queued
    // The second request was cross-promotion's turn, but the provider stepped in and its video was
    // counted too. The counter therefore stays at the interval, so the third request tries
    // cross-promotion again and only its success sets the counter back to 0.
    EXPECT_EQ(mechanism->NormalAdsCounter(), 2);
    auto ad = crossPromo.Queue("cp", true);
    mechanism->ShowRewarded("FreeCoins");
    EXPECT_EQ(mechanism->NormalAdsCounter(), 0);
    EXPECT_EQ(provider.Count("ShowVideo FreeCoins"), 2);
    EXPECT_EQ(crossPromo.log, (std::vector<std::string>{"cp.Show"}));
}

// No provider video: the fallback by what cross-promotion has.
TEST_F(RewardedMechanismTest, FallbackEndsByTheCrossPromotionAdvertsReward) {
    // `queued` says whether cross-promotion has an advert and `granted` whether that advert pays
    // its reward. No provider is set, so each case takes the fallback.
    struct Case {
        const char* name;
        bool queued;
        bool granted;
        std::vector<std::string> events;
    };
    for (const auto& c : {Case{"granted", true, true, {"Display FreeCoins", "Success"}},
                          Case{"not granted", true, false, {"Display FreeCoins", "Canceled"}},
                          Case{"none", false, false, {"Fail FreeCoins"}}}) {
        SCOPED_TRACE(c.name);
        // The mechanism and its recorders are shared by the cases, so both lists are emptied
        // before each one.
        events.clear();
        crossPromo.log.clear();
        std::shared_ptr<Testing::FakeAd> ad;
        if (c.queued)
            ad = crossPromo.Queue("cp", c.granted);
        mechanism->ShowRewarded("FreeCoins");
        EXPECT_TRUE(events.empty()); // never inside the request
        if (ad) {
            EXPECT_EQ(crossPromo.log, (std::vector<std::string>{"cp.Show"}));
            ad->shown.Raise();
            ad->hidden.Raise();
            // The display is reported at once, while the close is held back until the next frame;
            // the advert is destroyed only then as well.
            EXPECT_EQ(events, (std::vector<std::string>{"Display FreeCoins"}));
        }
        host.RunFrames(1);
        EXPECT_EQ(events, c.events);
        if (ad) {
            EXPECT_EQ(crossPromo.log, (std::vector<std::string>{"cp.Show", "cp.Destroy"}));
            ad->hidden.Raise(); // dropped: a late close reaches nobody
            host.RunFrames(1);
            EXPECT_EQ(events, c.events);
        }
    }
}

TEST_F(RewardedMechanismTest, ReadinessNeedsAFirstProviderVideoOrTheSwitchForCrossPromotion) {
    mechanism->SetAdsProvider(&provider);
    crossPromo.Queue("cp");
    EXPECT_FALSE(mechanism->IsRewardedReady("FreeCoins", true));
    // Asking for readiness must not load anything as long as cross-promotion may not go first.
    EXPECT_EQ(crossPromo.handedOut, 0);
    parameters["CpRewardedPossibleFirst"] = "true"; // the switch is case-sensitive
    mechanism->GetConfiguration();
    EXPECT_FALSE(mechanism->IsRewardedReady("FreeCoins", true));
    parameters["CpRewardedPossibleFirst"] = "TRUE";
    mechanism->GetConfiguration();
    // The second argument decides whether the question may load an advert: `false` only looks at
    // one already held, `true` may fetch one.
    EXPECT_FALSE(mechanism->IsRewardedReady("FreeCoins", false)); // none held yet
    EXPECT_TRUE(mechanism->IsRewardedReady("FreeCoins", true));    // loads one
    EXPECT_TRUE(mechanism->IsRewardedReady("FreeCoins", false));   // now held
    provider.videoShowed = true;
    EXPECT_TRUE(mechanism->IsRewardedShowed());
}

TEST_F(RewardedMechanismTest, IntervalParameterCasesAndANegativeOneNeverUsesCrossPromotion) {
    // An empty text gives the default of 4, one that is not a number gives 0, and spaces around a
    // number are ignored.
    for (const auto& [text, interval] : std::vector<std::pair<std::string, int>>{
             {"4", 4}, {"", 4}, {"two", 0}, {" 5 ", 5}, {"-1", -1}}) {
        parameters["VuxoRewardedInterval"] = text;
        mechanism->GetConfiguration();
        EXPECT_EQ(mechanism->CpRewardedInterval(), interval) << text;
    }
    crossPromo.Queue("cp", true);
    // Relies on "-1" being the last entry of the loop above, since its interval is still in force
    // here. The queued advert would have paid a reward, yet the request fails without asking for
    // it.
    mechanism->ShowRewarded("FreeCoins");
    host.RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Fail FreeCoins"}));
    EXPECT_EQ(crossPromo.handedOut, 0);
}

TEST_F(RewardedMechanismTest, ACrossPromotionVideoThatNeverClosesEndsAtTheTimeOutAndLateEventsPayNothing) {
    // Comes from the local configuration and is set before the request, whose time-out it
    // determines.
    local["fullscreen_ad_timeout"] = "10";
    auto ad = crossPromo.Queue("cp", false);
    ::Testing::LogCapture log;
    mechanism->ShowRewarded("FreeCoins");
    ad->shown.Raise();
    // The advert was queued without a reward. Changing it now checks that the reward is read when
    // the showing ends and not when it begins.
    ad->grantReward = true; // its reward came while it was up
    host.RunFor(9.9);
    EXPECT_EQ(events, (std::vector<std::string>{"Display FreeCoins"}));
    // 9.9 s and 0.2 s straddle the 10 s limit: nothing has ended just before it, and the outcome
    // is there at 10.1 s.
    host.RunFor(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"Display FreeCoins", "Success"}));
    EXPECT_TRUE(log.Contains("still up after 10 s"));
    ad->hidden.Raise();
    ad->showFailed.Raise();
    // Two frames pass because an outcome normally comes one frame after its event; a late one
    // would have arrived by now.
    host.RunFrames(2);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(RewardedMechanismTest, AFailedCrossPromotionShowingFailsAFrameLaterAndTheNextAdvertIsAskedFor) {
    auto ad = crossPromo.Queue("cp");
    // Queued behind the first advert so that the request for a follow-up has something to get.
    auto next = crossPromo.Queue("next");
    mechanism->ShowRewarded("FreeCoins");
    ad->showFailed.Raise();
    ad->hidden.Raise(); // the same showing: no second outcome
    EXPECT_TRUE(events.empty());
    host.RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Fail FreeCoins"}));
    EXPECT_EQ(crossPromo.log, (std::vector<std::string>{"cp.Show", "cp.Destroy"}));
    // The failed advert and its successor: the next one is fetched as soon as the failure has been
    // dealt with. It is held without being shown, so `DeinitializeCrossPromo` has to destroy it.
    EXPECT_EQ(crossPromo.handedOut, 2);
    mechanism->DeinitializeCrossPromo();
    EXPECT_EQ(crossPromo.log.back(), "next.Destroy");
}

TEST_F(RewardedMechanismTest, ProviderEventsAreRelayedAndOnlyTheFirstProviderIsTaken) {
    FakeProvider second;
    mechanism->SetAdsProvider(&provider);
    mechanism->SetAdsProvider(&second);
    EXPECT_EQ(mechanism->AdsProvider(), &provider);
    // No frame is run in this test: provider events are passed on while they are raised, unlike
    // cross-promotion outcomes, which wait a frame.
    provider.VideoCachedSuccessfulEvent().Raise();
    provider.VideoDisplayEvent().Raise("Shop");
    provider.VideoClickEvent().Raise();
    provider.VideoSuccessEvent().Raise();
    provider.VideoCanceledEvent().Raise();
    provider.VideoFailEvent().Raise("Shop");
    // The second provider was refused, so its event must not add another "Success" to the list.
    second.VideoSuccessEvent().Raise();
    EXPECT_EQ(events, (std::vector<std::string>{"Cached", "Display Shop", "Click", "Success", "Canceled", "Fail Shop"}));
}

// --- Interstitial -------------------------------------------------------------------------------

class InterstitialMechanismTest : public MechanismTest {
protected:
    void SetUp() override {
        mechanism = &host.world().CreateGameObject("InterstitialMechanism").AddComponent<InterstitialMechanism>();
        Wire(mechanism->dependencies);
        mechanism->dependencies.bannerOnScreen = [this] { return bannerOnScreen; };
        // The banner is reduced to a flag. Each change also goes into `events`, which shows
        // whether it came before or after the advert's own events.
        mechanism->dependencies.hideBanner = [this] { bannerOnScreen = false, events.push_back("HideBanner"); };
        mechanism->dependencies.showBanner = [this] { bannerOnScreen = true, events.push_back("ShowBanner"); };
        Record(mechanism->InterstitialDisplayEvent, "Display");
        Record(mechanism->InterstitialCloseEvent, "Close");
        Record(mechanism->InterstitialFailEvent, "Fail");
        Record(mechanism->InterstitialClickEvent, "Click");
    }
    InterstitialMechanism* mechanism = nullptr;
    bool bannerOnScreen = false;
};

TEST_F(InterstitialMechanismTest, IntervalTwoAlternatesAndTheBannerStepsAsideForCrossPromotion) {
    provider.interstitialReady = true;
    mechanism->SetAdsProvider(&provider);
    // Interval 2 makes every second request cross-promotion's, so four requests alternate and use
    // both queued adverts.
    parameters["VuxoInterstitialInterval"] = "2";
    mechanism->GetConfiguration();
    bannerOnScreen = true;
    std::vector<std::string> shown;
    std::vector<std::shared_ptr<Testing::FakeAd>> ads{crossPromo.Queue("cp1"), crossPromo.Queue("cp2")};
    std::size_t nextAd = 0;
    for (int request = 1; request <= 4; ++request) {
        const auto calls = provider.calls.size();
        mechanism->ShowInterstitial("LevelEnd");
        if (provider.calls.size() > calls) {
            shown.push_back("provider");
            // The fake provider only notes the request, so the display and the end of its advert
            // are raised by hand.
            provider.InterstitialDisplayEvent().Raise("LevelEnd");
            provider.EndOfAdEvent().Raise();
        } else {
            shown.push_back("cross-promotion");
            auto ad = ads.at(nextAd++);
            ad->shown.Raise();
            EXPECT_FALSE(bannerOnScreen);
            ad->hidden.Raise();
            // The banner comes back together with the close, one frame after the advert was
            // hidden.
            host.RunFrames(1);
            EXPECT_TRUE(bannerOnScreen);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"provider", "cross-promotion", "provider", "cross-promotion"}));
    EXPECT_TRUE(mechanism->FirstNonCPFired());
    // A provider turn leaves two entries and no banner change from this mechanism. A
    // cross-promotion turn leaves four: the banner is hidden before the display is reported and
    // shown again before the close is.
    EXPECT_EQ(events, (std::vector<std::string>{"Display LevelEnd", "Close", "HideBanner", "Display LevelEnd", "ShowBanner",
                                                "Close", "Display LevelEnd", "Close", "HideBanner", "Display LevelEnd",
                                                "ShowBanner", "Close"}));
}

TEST_F(InterstitialMechanismTest, FallbackReadinessAndFailuresComeAFrameLater) {
    mechanism->SetAdsProvider(&provider);
    crossPromo.Queue("cp");
    EXPECT_FALSE(mechanism->IsInterstitialReady("Pause")); // interval 0, no switch
    EXPECT_EQ(crossPromo.handedOut, 0);

    // Takes the unused advert away, so that neither side has anything to show.
    crossPromo.queued.clear();
    mechanism->ShowInterstitial("Pause"); // nothing anywhere
    EXPECT_TRUE(events.empty());
    host.RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Fail"}));

    events.clear();
    bannerOnScreen = true;
    auto ad = crossPromo.Queue("cp");
    // Cross-promotion serves here although the interval is 0 and no switch is set: these only bar
    // it from taking turns or going first, not from standing in for a provider without an advert.
    mechanism->ShowInterstitial("Pause"); // the fallback
    ad->shown.Raise();
    ad->showFailed.Raise();
    host.RunFrames(1);
    // A failed one does not bring the banner back itself; the banner mechanism does on the failure.
    EXPECT_EQ(events, (std::vector<std::string>{"HideBanner", "Display Pause", "Fail"}));
    EXPECT_EQ(crossPromo.log, (std::vector<std::string>{"cp.Show", "cp.Destroy"}));
    EXPECT_EQ(crossPromo.handedOut, 1); // nothing is fetched ahead after a cross-promotion advert

    events.clear();
    // A negative interval turns off the fallback too: the request fails and the queued advert is
    // not touched.
    parameters["VuxoInterstitialInterval"] = "-1";
    mechanism->GetConfiguration();
    crossPromo.Queue("never");
    mechanism->ShowInterstitial("Pause");
    host.RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Fail"}));
    EXPECT_EQ(crossPromo.handedOut, 1);

    provider.interstitialReady = true;
    // Provider adverts are unaffected by the negative interval that still applies.
    EXPECT_TRUE(mechanism->IsInterstitialReady("Pause"));
    mechanism->StartCachingInterstitial();
    EXPECT_EQ(provider.Count("StartCachingInterstitial"), 1);
}

TEST_F(InterstitialMechanismTest, ACrossPromotionInterstitialThatNeverClosesEndsAsClosedAtTheTimeOut) {
    // No provider is set, so this switch is what lets the readiness question below load a
    // cross-promotion advert.
    parameters["CpInterstitialPossibleFirst"] = "TRUE";
    mechanism->GetConfiguration();
    auto ad = crossPromo.Queue("cp");
    EXPECT_TRUE(mechanism->IsInterstitialReady("Pause"));
    mechanism->ShowInterstitial("Pause");
    ad->shown.Raise();
    // Without "fullscreen_ad_timeout" the limit is 120 s; 119.9 s and 0.2 s straddle it. An
    // interstitial has no reward to decide on, so it ends as closed and not as failed.
    host.RunFor(119.9);
    EXPECT_EQ(events, (std::vector<std::string>{"Display Pause"}));
    host.RunFor(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"Display Pause", "Close"}));
    ad->hidden.Raise();
    host.RunFrames(1);
    EXPECT_EQ(events.size(), 2u);
}

// --- Banner -------------------------------------------------------------------------------------

class BannerMechanismTest : public MechanismTest {
protected:
    void SetUp() override {
        mechanism = &host.world().CreateGameObject("BannerMechanism").AddComponent<BannerMechanism>();
        Wire(mechanism->dependencies);
        // Asks the flag on each call, so a test can begin before initialization and complete it
        // later.
        mechanism->initializationComplete = [this] { return initialized; };
        Record(mechanism->BannerShown, "BannerShown");
    }
    BannerMechanism* mechanism = nullptr;
    bool initialized = true;
};

TEST_F(BannerMechanismTest, NothingBeforeInitialisationAndAQueuedBannerWaitsForTheProvider) {
    initialized = false;
    // A request made too early is dropped, not remembered: the banner does not even count as
    // wanted, and the test has to ask again.
    mechanism->ShowBanner();
    EXPECT_FALSE(mechanism->BannerShouldBeShowed());
    initialized = true;
    mechanism->ShowBanner();
    EXPECT_TRUE(mechanism->BannerQueued());
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());
    host.RunFor(2.5);
    mechanism->SetAdsProvider(&provider);
    // The arrival of the provider does not show the queued banner by itself. The mechanism picks
    // it up a little later, here within the next second.
    EXPECT_TRUE(provider.calls.empty());
    host.RunFor(1.0);
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"ShowBanner"}));
    EXPECT_FALSE(mechanism->BannerQueued());
    EXPECT_EQ(mechanism->Count(), 0); // the queued path counts no show
}

TEST_F(BannerMechanismTest, AFullScreenAdvertHidesTheBannerAndItComesBackOnlyWhenStillWanted) {
    mechanism->SetAdsProvider(&provider);
    mechanism->ShowBanner();
    EXPECT_TRUE(BannerMechanism::BannerOnScreen());
    mechanism->FullscreenAdShowed();
    EXPECT_FALSE(mechanism->OnScreen());
    // Hiding for an advert leaves the game's wish for a banner in place, and that wish is what
    // `AfterFullscreenAd` goes by.
    EXPECT_TRUE(mechanism->BannerShouldBeShowed());
    mechanism->ShowBanner(); // while the advert is up
    EXPECT_FALSE(mechanism->OnScreen());
    mechanism->AfterFullscreenAd();
    EXPECT_TRUE(mechanism->OnScreen());
    // Two shows are expected in all, the first one and the return, so the request made while the
    // advert was up must not add a third.
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"HideBanner", "ShowBanner", "HideBanner", "HideBanner", "ShowBanner"}));

    mechanism->FullscreenAdShowed();
    // With `true` the wish itself is withdrawn, so the end of the advert brings nothing back.
    mechanism->HideBanner(true); // the game no longer wants it
    mechanism->AfterFullscreenAd();
    EXPECT_FALSE(mechanism->OnScreen());
}

TEST_F(BannerMechanismTest, IntervalThreeRefreshesBetweenCrossPromotionAndProviderBanners) {
    mechanism->SetAdsProvider(&provider);
    parameters["VuxoBannerInterval"] = "3";
    auto first = crossPromo.Queue("cp1");
    mechanism->ShowBanner();
    EXPECT_TRUE(mechanism->VuxoOnScreen());
    EXPECT_EQ(crossPromo.log, (std::vector<std::string>{"cp1.Show"}));
    // `BannerShown` is reported when the advert says that it is up, not when it is asked to show.
    first->shown.Raise();
    EXPECT_EQ(events, (std::vector<std::string>{"BannerShown"}));
    provider.BannerShowEvent().Raise(); // the provider's banner comes while cross-promotion holds the slot
    EXPECT_EQ(provider.calls.back(), "HideBanner");

    host.RunFor(20.1); // the reload: on screen 20 s, so it is destroyed
    EXPECT_EQ(crossPromo.log, (std::vector<std::string>{"cp1.Show", "cp1.Destroy"}));
    EXPECT_FALSE(mechanism->VuxoOnScreen());
    EXPECT_EQ(mechanism->Count(), 2);
    // Each step of 20.1 s passes one reload of the default 20 s. Shows 1 and 4 are
    // cross-promotion's, 2 and 3 the provider's, so the provider has been asked twice by now.
    host.RunFor(20.1);
    EXPECT_EQ(mechanism->Count(), 3);
    EXPECT_EQ(provider.Count("ShowBanner"), 2);
    // Queued before the fourth show, which would otherwise find no advert on cross-promotion's
    // turn.
    crossPromo.Queue("cp2");
    host.RunFor(20.1);
    EXPECT_EQ(mechanism->Count(), 4);
    EXPECT_EQ(crossPromo.log.back(), "cp2.Show");

    // Hidden early (a full-screen advert), it is only hidden and shown again on its next turn.
    mechanism->FullscreenAdShowed();
    EXPECT_EQ(crossPromo.log.back(), "cp2.Hide");
}

TEST_F(BannerMechanismTest, RefreshTimeAndIntervalParametersWithTheirFallbacks) {
    mechanism->SetAdsProvider(&provider);
    struct Case {
        const char* refresh;
        const char* interval;
        float refreshTimer;
        int intervalRead;
        const char* warning;
    };
    ::Testing::LogCapture log;
    // The order of the cases matters: "soon" does not parse and leaves the timer at the 7.5 s of
    // the case before it. An empty or zero time gives the default of 20 s, while an interval that
    // is not a whole number, such as "1.5", gives 0.
    for (const auto& c : {Case{"", "", 20.0f, 0, nullptr}, Case{"0", "0", 20.0f, 0, nullptr},
                          Case{"7.5", "-2", 7.5f, -2, nullptr},
                          Case{"soon", "x", 7.5f, 0, "vuxo banner time refresh parse error: "},
                          Case{"12", "1.5", 12.0f, 0, "banner config parse error: "}}) {
        SCOPED_TRACE(std::string(c.refresh) + "/" + c.interval);
        parameters["BannerRefreshTime"] = c.refresh;
        parameters["VuxoBannerInterval"] = c.interval;
        // Withdrawing the banner first makes the next `ShowBanner` a fresh start that reads the
        // parameters just set.
        mechanism->HideBanner(true);
        mechanism->ShowBanner();
        EXPECT_EQ(mechanism->RefreshTimer(), c.refreshTimer);
        EXPECT_EQ(mechanism->Interval(), c.intervalRead);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning));
        }
    }
    // A negative interval is no cross-promotion turn, yet the timer still reloads.
    parameters["BannerRefreshTime"] = "2";
    parameters["VuxoBannerInterval"] = "-1";
    mechanism->HideBanner(true);
    mechanism->ShowBanner();
    // Noted after the first show, so the comparison below counts only the reload: 2.1 s holds one
    // at 2 s and not yet the next at 4 s.
    const int shows = provider.Count("ShowBanner");
    host.RunFor(2.1);
    EXPECT_EQ(provider.Count("ShowBanner"), shows + 1);
    EXPECT_EQ(crossPromo.handedOut, 0);
}

} // namespace
} // namespace Tarnwick::Oxbrel
