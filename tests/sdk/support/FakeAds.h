#pragma once

#include "crosspromo/IAd.h"
#include "sdk/ads/IAdsProvider.h"
#include "sdk/ads/MechanismSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tarnwick::Oxbrel::Testing {

// A provider the test scripts: what it has ready, and the calls it got ("ShowVideo FreeCoins").
class FakeProvider final : public AdsProviderEvents {
public:
    void Initialize(bool autoCaching) override { Call(std::string("Initialize ") + (autoCaching ? "true" : "false")); }
    void SetConsent(bool consent) override { Call(std::string("SetConsent ") + (consent ? "true" : "false")); }
    void StartCachingInterstitial() override { Call("StartCachingInterstitial"); }
    bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
    void ShowAdWithLocation(const std::string& placement) override { Call("ShowAdWithLocation " + placement); }
    bool IsVideoAvailable(const std::string&) override { return videoAvailable; }
    bool IsVideoShowed() override { return videoShowed; }
    void ShowVideo(const std::string& placement) override { Call("ShowVideo " + placement); }
    void ShowBanner() override { Call("ShowBanner"); }
    void HideBanner() override { Call("HideBanner"); }

    void Call(std::string text) { calls.push_back(std::move(text)); }
    [[nodiscard]] int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    bool interstitialReady = false;
    bool videoAvailable = false;
    bool videoShowed = false;
    std::vector<std::string> calls;
};

// A cross-promotion advert the test drives: it writes down what was asked of it and raises its
// events when told.
class FakeAd final : public Velmora::CrossPromo::IAd {
public:
    explicit FakeAd(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}

    Velmora::Event<>& Shown() override { return shown; }
    Velmora::Event<>& Hidden() override { return hidden; }
    Velmora::Event<>& ShowFailed() override { return showFailed; }
    Velmora::Event<>& Clicked() override { return clicked; }
    void Show() override { Write("Show"); }
    void Click() override { Write("Click"); }
    void Hide() override { Write("Hide"); }
    void Destroy() override { Write("Destroy"); }
    void Impress() override { Write("Impress"); }

    Velmora::Event<> shown, hidden, showFailed, clicked;
    bool grantReward = false;

private:
    void Write(const char* what) {
        if (log_)
            log_->push_back(name_ + "." + what);
    }
    std::vector<std::string>* log_;
    std::string name_;
};

// The cross-promotion service as a test sees it: it hands out the adverts queued for a unit, in
// order, and none once they run out.
struct FakeCrossPromo {
    std::vector<std::shared_ptr<FakeAd>> queued;
    std::vector<std::string> log;
    int handedOut = 0;

    std::shared_ptr<FakeAd> Queue(std::string name, bool grantReward = false) {
        auto ad = std::make_shared<FakeAd>(&log, std::move(name));
        ad->grantReward = grantReward;
        queued.push_back(ad);
        return ad;
    }
    // Hands out the next queued advert (any unit), or none.
    [[nodiscard]] std::function<std::shared_ptr<Velmora::CrossPromo::IAd>(Velmora::CrossPromo::AdUnit)> Source() {
        return [this](Velmora::CrossPromo::AdUnit) -> std::shared_ptr<Velmora::CrossPromo::IAd> {
            if (queued.empty())
                return nullptr;
            auto ad = queued.front();
            queued.erase(queued.begin());
            ++handedOut;
            return ad;
        };
    }
    void Install(MechanismDependencies& dependencies) {
        dependencies.getCrossPromoAd = Source();
        dependencies.grantReward = [](const Velmora::CrossPromo::IAd& ad) {
            return static_cast<const FakeAd&>(ad).grantReward;
        };
    }
};

} // namespace Tarnwick::Oxbrel::Testing
