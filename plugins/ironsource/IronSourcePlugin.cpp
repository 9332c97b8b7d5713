/*
 * Plays interstitials, rewarded videos and banners from scripted answers instead of a real advert
 * SDK. A typical call is recorded with the current PluginSimulation, asks it for the next scripted
 * answer, and schedules listener callbacks that record themselves through Answer before they run.
 * Without an answer or a listener, such a call ends after the recording. Readiness flags carry
 * state from load to show, so an interstitial has to be loaded, and a rewarded video announced as
 * available, before it can be shown. Interstitials and rewarded videos share one showing counter,
 * which lets a single closing path win.
 */
#include "plugins/ironsource/IronSourcePlugin.h"

#include "plugins/ironsource/SimulatedAdvertViews.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"

namespace NativePlugins {

namespace {

constexpr const char* Mediation = IIronSourceMediation::ClassName;

// Looked up afresh on each use, including inside delayed callbacks, so a callback is recorded with
// the simulation that is current when it runs.
PluginSimulation& Simulation() { return PluginSimulation::Current(); }

// Records a callback under the mediation's own class name, just before the listener gets it; the
// log therefore shows the callback ahead of any calls the game makes from inside it.
void Answer(const char* listenerMethod, const std::string& outcome, std::vector<PluginValue> values = {}) {
    Simulation().RecordAnswer(Mediation, listenerMethod, outcome, std::move(values));
}

} // namespace

// The mediation list mixes methods the game calls with listener callbacks, because Answer records
// callbacks under the same class name as the calls.
void RegisterIronSourcePlugins(PluginCatalogue& catalogue) {
    catalogue.Register(Mediation,
                       {"setListener", "init", "setUserId", "setMetaData", "shouldTrackNetworkState",
                        "setClientSideCallbacks", "setConsent", "setSegment", "loadInterstitial",
                        "isInterstitialReady", "isInterstitialPlacementCapped", "showInterstitial",
                        "isRewardedVideoAvailable", "isRewardedVideoPlacementCapped", "showRewardedVideo",
                        "loadBanner", "displayBanner", "hideBanner", "destroyBanner", "onApplicationPause",
                        "validateIntegration", "launchTestSuite", "onSdkInitializationCompleted", "onImpressionDataReady", "onSegmentReceived",
                        "onRewardedVideoAdOpened", "onRewardedVideoAdRewarded", "onRewardedVideoAdClosed",
                        "onRewardedVideoAvailabilityChanged", "onRewardedVideoAdStarted", "onRewardedVideoAdEnded",
                        "onRewardedVideoAdShowFailed", "onInterstitialAdReady", "onInterstitialAdLoadFailed",
                        "onInterstitialAdOpened", "onInterstitialAdShowSucceeded", "onInterstitialAdShowFailed",
                        "onInterstitialAdClicked", "onInterstitialAdClosed", "onBannerAdLoaded",
                        "onBannerAdLoadFailed", "onBannerAdClicked"});
    catalogue.Register(IIronSourceAdQuality::ClassName, {"getInstance", "initialize", "setUserConsent"});
    catalogue.Register(IAudienceNetworkAdSettings::ClassName, {"setDataProcessingOptions"});
}

// A null listener is accepted and recorded as "null"; from then on the calls that report through
// the listener return early. Callbacks already scheduled mostly hold their own copy of the earlier
// listener and still reach it.
void SimulatedIronSourceMediation::setListener(std::shared_ptr<IIronSourceListener> listener) {
    Simulation().RecordCall(Mediation, "setListener", {Plain(std::string(listener ? "listener" : "null"))});
    listener_ = std::move(listener);
}

void SimulatedIronSourceMediation::init(const std::string& appKey) {
    Simulation().RecordCall(Mediation, "init", {Secret(appKey)});
    // The script is asked before the listener is checked, so an init without a listener still asks
    // for its answer.
    const auto answer = Simulation().NextAnswer(Mediation, "init");
    if (!answer || !listener_)
        return;
    Simulation().Deliver(*answer, AnswerThread::Main, [this, outcome = answer->outcome, listener = listener_] {
        // Any scripted outcome completes the initialization: the outcome is only recorded, as the
        // callback has no parameter to carry it.
        initialized_ = true;
        Answer("onSdkInitializationCompleted", outcome);
        listener->onSdkInitializationCompleted();
        // Comes after the completion callback, so the game hears about rewarded videos only once
        // it knows the SDK is up.
        PlayAvailability();
    });
}

// Takes one scripted availability answer and reports it. It runs after init, after a failed
// rewarded show and after a rewarded video closes, so a script needs a further answer for each
// refill; with none, the flag keeps its value.
void SimulatedIronSourceMediation::PlayAvailability() {
    const auto answer = Simulation().NextAnswer(Mediation, "onRewardedVideoAvailabilityChanged");
    if (!answer || !listener_)
        return;
    Simulation().Deliver(*answer, AnswerThread::Main, [this, outcome = answer->outcome, listener = listener_] {
        // Only "available" turns the flag on; any other outcome reports false.
        rewardedAvailable_ = outcome == "available";
        Answer("onRewardedVideoAvailabilityChanged", outcome, {Plain(rewardedAvailable_)});
        listener->onRewardedVideoAvailabilityChanged(rewardedAvailable_);
    });
}

// The user id is recorded through Secret, like the app key, while the other settings use Plain.
void SimulatedIronSourceMediation::setUserId(const std::string& userId) {
    Simulation().RecordCall(Mediation, "setUserId", {Secret(userId)});
}

void SimulatedIronSourceMediation::setMetaData(const std::string& key, const std::string& value) {
    Simulation().RecordCall(Mediation, "setMetaData", {Plain(key), Plain(value)});
}

void SimulatedIronSourceMediation::shouldTrackNetworkState(bool track) {
    Simulation().RecordCall(Mediation, "shouldTrackNetworkState", {Plain(track)});
}

void SimulatedIronSourceMediation::setClientSideCallbacks(bool enabled) {
    Simulation().RecordCall(Mediation, "setClientSideCallbacks", {Plain(enabled)});
}

void SimulatedIronSourceMediation::setConsent(bool consent) {
    Simulation().RecordCall(Mediation, "setConsent", {Plain(consent)});
}

void SimulatedIronSourceMediation::setSegment(const IronSourceSegment& segment) {
    std::string customs;
    // Joins the pairs into one readable value: a=1 and b=2, visited in that order, are recorded as
    // "{a=1, b=2}".
    for (const auto& [key, value] : segment.customs)
        customs += (customs.empty() ? "" : ", ") + key + "=" + value;
    Simulation().RecordCall(Mediation, "setSegment",
                            {Plain(static_cast<std::int64_t>(segment.isPaying)), Plain(segment.segmentName),
                             Plain("{" + customs + "}")});
    // This callback needs no scripted answer: a named segment is echoed back with zero delay, and
    // an unnamed one gets no callback.
    if (listener_ && !segment.segmentName.empty())
        Simulation().DeliverAfter(0.0, AnswerThread::Main, [name = segment.segmentName, listener = listener_] {
            Answer("onSegmentReceived", "success", {Plain(name)});
            listener->onSegmentReceived(name);
        });
}

void SimulatedIronSourceMediation::loadInterstitial() {
    Simulation().RecordCall(Mediation, "loadInterstitial", {});
    const auto answer = Simulation().NextAnswer(Mediation, "loadInterstitial");
    if (!answer || !listener_)
        return;
    Simulation().Deliver(*answer, AnswerThread::Main, [this, answer = *answer, listener = listener_] {
        // A failure leaves interstitialReady_ as it was, so an advert loaded earlier can still be
        // shown.
        if (answer.outcome == "failure") {
            const auto error = answer.Text("error", "No fill");
            Answer("onInterstitialAdLoadFailed", answer.outcome, {Plain(error)});
            listener->onInterstitialAdLoadFailed(error);
            return;
        }
        interstitialReady_ = true;
        Answer("onInterstitialAdReady", answer.outcome);
        listener->onInterstitialAdReady();
    });
}

bool SimulatedIronSourceMediation::isInterstitialReady() {
    Simulation().RecordCall(Mediation, "isInterstitialReady", {});
    return interstitialReady_;
}

// Shared by both capping queries; the method name selects the script entry as well as the recorded
// call. The answer is returned directly, so no listener is needed. With "placements" holding
// "Shop" and "Level", asking for "Shop" gives true and "Menu" gives false. No answer, or one
// without "placements", means not capped.
bool SimulatedIronSourceMediation::Capped(const char* method, const std::string& placement) {
    Simulation().RecordCall(Mediation, method, {Plain(placement)});
    const auto answer = Simulation().NextAnswer(Mediation, method);
    const auto placements = answer ? answer->Tree("placements") : nullptr;
    if (!placements)
        return false;
    for (const auto& [index, cell] : placements->Properties())
        if (cell->Value() == placement)
            return true;
    return false;
}

bool SimulatedIronSourceMediation::isInterstitialPlacementCapped(const std::string& placement) {
    return Capped("isInterstitialPlacementCapped", placement);
}

bool SimulatedIronSourceMediation::isRewardedVideoPlacementCapped(const std::string& placement) {
    return Capped("isRewardedVideoPlacementCapped", placement);
}

// Reports the paid impression of an advert, with defaults for whatever the script omits. Unlike
// the other callbacks here it arrives on the worker thread, so a listener must not assume the main
// thread.
void SimulatedIronSourceMediation::DeliverImpression(const PluginAnswer& answer, const std::string& adUnit,
                                                     const std::string& placement) {
    // Revenue is the switch: an answer without it produces no impression callback at all.
    if (!answer.Has("revenue"))
        return;
    ImpressionData data;
    data.adUnit = adUnit;
    data.placement = placement;
    data.adNetwork = answer.Text("adNetwork", "simulated_network");
    data.country = answer.Text("country", "US");
    data.instanceName = answer.Text("instanceName", "Bidding");
    data.instanceId = answer.Text("instanceId", "0");
    data.auctionId = answer.Text("auctionId");
    data.hasRevenue = true;
    data.revenue = answer.Number("revenue");
    data.precision = answer.Text("precision", "BID");
    // The dictionary keeps revenue as text, while data.revenue holds the number. Instance id,
    // auction id and precision are found only in the members.
    data.dictionary = {{"adUnit", data.adUnit},       {"placement", data.placement},
                       {"adNetwork", data.adNetwork}, {"country", data.country},
                       {"instanceName", data.instanceName}, {"revenue", answer.Text("revenue")}};
    data.allData = "{\"adUnit\":\"" + data.adUnit + "\",\"adNetwork\":\"" + data.adNetwork + "\"}";
    Simulation().DeliverAfter(0.0, AnswerThread::Worker, [data = std::move(data), listener = listener_] {
        Answer("onImpressionDataReady", "paid", {Plain(data.adUnit), Plain(data.revenue)});
        listener->onImpressionDataReady(data);
    });
}

void SimulatedIronSourceMediation::showInterstitial(const std::string& placement) {
    Simulation().RecordCall(Mediation, "showInterstitial", {Plain(placement)});
    const auto answer = Simulation().NextAnswer(Mediation, "showInterstitial");
    if (!answer || !listener_)
        return;
    auto listener = listener_;
    // A show without a loaded advert fails even when the script says otherwise, with "Show failed"
    // unless the answer has an "error" text. A scripted failure does not use up a loaded advert,
    // since the flag is cleared only further down.
    if (answer->outcome == "failure" || !interstitialReady_) {
        Simulation().DeliverAfter(0.0, AnswerThread::Main, [listener, error = answer->Text("error", "Show failed")] {
            Answer("onInterstitialAdShowFailed", "failure", {Plain(error)});
            listener->onInterstitialAdShowFailed(error);
        });
        return;
    }
    // One load pays for one show; the game must call loadInterstitial again before the next.
    interstitialReady_ = false;
    const auto showing = ++showing_;
    Simulation().DeliverAfter(0.0, AnswerThread::Main, [listener] {
        Answer("onInterstitialAdOpened", "opened");
        listener->onInterstitialAdOpened();
        Answer("onInterstitialAdShowSucceeded", "opened");
        listener->onInterstitialAdShowSucceeded();
    });
    DeliverImpression(*answer, "interstitial", placement);
    // Both the view's early close and the timed close end up here, and the first one wins. If this
    // showing is 1, the first close raises the counter to 2, and the second finds 1 != 2 and does
    // nothing. A newer advert outdates it in the same way.
    const auto close = [this, listener, showing](const std::string& outcome) {
        if (showing != showing_)
            return;
        ++showing_;
        // The view goes before the listener is told, so an advert the listener opens from its
        // callback is not hidden by this close.
        views_.HideAdvert();
        Answer("onInterstitialAdClosed", outcome);
        listener->onInterstitialAdClosed();
    };
    views_.ShowAdvert("Interstitial", placement, answer->DelayFor(Simulation().Windowed()),
                      [close] { close("closed early"); });
    Simulation().Deliver(*answer, AnswerThread::Main, [close, outcome = answer->outcome] { close(outcome); });
}

bool SimulatedIronSourceMediation::isRewardedVideoAvailable() {
    Simulation().RecordCall(Mediation, "isRewardedVideoAvailable", {});
    return rewardedAvailable_;
}

void SimulatedIronSourceMediation::showRewardedVideo(const std::string& placement) {
    Simulation().RecordCall(Mediation, "showRewardedVideo", {Plain(placement)});
    const auto answer = Simulation().NextAnswer(Mediation, "showRewardedVideo");
    if (!answer || !listener_)
        return;
    auto listener = listener_;
    // As with interstitials, an advert that is not available fails whatever the script says. Here
    // the failure is followed by a fresh availability answer.
    if (answer->outcome == "failure" || !rewardedAvailable_) {
        Simulation().DeliverAfter(0.0, AnswerThread::Main, [this, listener, error = answer->Text("error", "Show failed")] {
            Answer("onRewardedVideoAdShowFailed", "failure", {Plain(error)});
            listener->onRewardedVideoAdShowFailed(error);
            PlayAvailability();
        });
        return;
    }
    // Cleared without a callback; the listener hears about availability again from
    // PlayAvailability once the video has closed.
    rewardedAvailable_ = false;
    Simulation().DeliverAfter(0.0, AnswerThread::Main, [listener] {
        Answer("onRewardedVideoAdOpened", "opened");
        listener->onRewardedVideoAdOpened();
        Answer("onRewardedVideoAdStarted", "opened");
        listener->onRewardedVideoAdStarted();
    });
    DeliverImpression(*answer, "rewarded_video", placement);
    const auto showing = ++showing_;
    // Closed by the person before its time: no reward.
    views_.ShowAdvert("Rewarded video", placement, answer->DelayFor(Simulation().Windowed()), [this, listener, showing] {
        // Same counter guard as for interstitials: closing early outdates the timed delivery
        // below, and with it the reward.
        if (showing != showing_)
            return;
        ++showing_;
        views_.HideAdvert();
        Answer("onRewardedVideoAdClosed", "closed early");
        listener->onRewardedVideoAdClosed();
        PlayAvailability();
    });
    Simulation().Deliver(*answer, AnswerThread::Main, [this, listener, placement, showing, outcome = answer->outcome] {
        if (showing != showing_)
            return;
        ++showing_;
        views_.HideAdvert();
        // Only the outcome "rewarded" sends the ended and rewarded callbacks, both ahead of the
        // closed one. Any other outcome that reaches this point just closes the video.
        if (outcome == "rewarded") {
            Answer("onRewardedVideoAdEnded", outcome);
            listener->onRewardedVideoAdEnded();
            Answer("onRewardedVideoAdRewarded", outcome, {Plain(placement)});
            listener->onRewardedVideoAdRewarded(placement);
        }
        Answer("onRewardedVideoAdClosed", outcome);
        listener->onRewardedVideoAdClosed();
        PlayAvailability();
    });
}

void SimulatedIronSourceMediation::loadBanner(const std::string& size, const std::string& position) {
    Simulation().RecordCall(Mediation, "loadBanner", {Plain(size), Plain(position)});
    // A new load cancels an earlier hideBanner, so the banner appears as soon as it is loaded
    // unless it is hidden again meanwhile.
    bannerHidden_ = false;
    const auto answer = Simulation().NextAnswer(Mediation, "loadBanner");
    if (!answer || !listener_)
        return;
    Simulation().Deliver(*answer, AnswerThread::Main, [this, answer = *answer, listener = listener_] {
        if (answer.outcome == "failure") {
            const auto error = answer.Text("error", "No fill");
            Answer("onBannerAdLoadFailed", answer.outcome, {Plain(error)});
            listener->onBannerAdLoadFailed(error);
            return;
        }
        bannerLoaded_ = true;
        // A banner hidden while loading still counts as loaded and is reported as such;
        // displayBanner can then show it without another load.
        if (!bannerHidden_)
            views_.ShowBanner();
        Answer("onBannerAdLoaded", answer.outcome);
        listener->onBannerAdLoaded();
        // The impression goes out on loading, even for a hidden banner, and under a fixed
        // placement because loadBanner receives none.
        DeliverImpression(answer, "banner", "DefaultBanner");
    });
}

void SimulatedIronSourceMediation::displayBanner() {
    Simulation().RecordCall(Mediation, "displayBanner", {});
    bannerHidden_ = false;
    // Before the load has finished this call only clears the hidden flag, and the load's callback
    // shows the banner.
    if (bannerLoaded_)
        views_.ShowBanner();
}

void SimulatedIronSourceMediation::hideBanner() {
    Simulation().RecordCall(Mediation, "hideBanner", {});
    bannerHidden_ = true;
    views_.HideBanner();
}

// Unlike hideBanner this forgets the load, so displayBanner shows nothing until another load
// succeeds.
void SimulatedIronSourceMediation::destroyBanner() {
    Simulation().RecordCall(Mediation, "destroyBanner", {});
    bannerLoaded_ = false;
    views_.HideBanner();
}

// Only recorded: pausing neither closes an open advert nor holds back scheduled callbacks from
// here.
void SimulatedIronSourceMediation::onApplicationPause(bool paused) {
    Simulation().RecordCall(Mediation, "onApplicationPause", {Plain(paused)});
}

void SimulatedIronSourceMediation::validateIntegration() {
    Simulation().RecordCall(Mediation, "validateIntegration", {});
    // The note is a fixed text; no check runs behind it.
    PluginSimulation::Note(Mediation, "integration: the simulated adapters are all present");
}

void SimulatedIronSourceMediation::launchTestSuite() { Simulation().RecordCall(Mediation, "launchTestSuite", {}); }

// Returns this same object, so calls made through the result are recorded by the methods below.
IIronSourceAdQuality& SimulatedIronSourceAdQuality::getInstance() {
    Simulation().RecordCall(ClassName, "getInstance", {});
    return *this;
}

void SimulatedIronSourceAdQuality::initialize(const std::string& appKey) {
    // The fixed word "activity" is recorded as a first argument that the C++ signature does not
    // have, ahead of the app key.
    Simulation().RecordCall(ClassName, "initialize", {Plain(std::string("activity")), Secret(appKey)});
}

void SimulatedIronSourceAdQuality::setUserConsent(bool consent) {
    Simulation().RecordCall(ClassName, "setUserConsent", {Plain(consent)});
}

// The list is recorded as one value: options "A" and "B" become "[A, B]", and an empty list
// becomes "[]".
void SimulatedAudienceNetworkAdSettings::setDataProcessingOptions(const std::vector<std::string>& options) {
    std::string text;
    for (const auto& option : options)
        text += (text.empty() ? "" : ", ") + option;
    Simulation().RecordCall(ClassName, "setDataProcessingOptions", {Plain("[" + text + "]")});
}

} // namespace NativePlugins
