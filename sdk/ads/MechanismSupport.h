#pragma once

#include "crosspromo/AdUnit.h"
#include "crosspromo/IAd.h"
#include "core/base/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Firebase {
class IFirebaseRemoteConfigService;
}

namespace Tarnwick::Oxbrel {

// What an advert mechanism reads outside itself. The SDK facade fills these; tests fill their own.
// Each may be left empty: no parameter reads "", no cross-promotion source gives no advert.
struct MechanismDependencies {
    // The SDK parameter (remote value, else the local one, else "").
    std::function<std::string(const std::string&)> getParameter;
    // The local configuration's value, for the mechanisms' own settings.
    std::function<std::string(const std::string&)> getLocalParameter;
    // A cross-promotion advert of the unit, or none.
    std::function<std::shared_ptr<Velmora::CrossPromo::IAd>(Velmora::CrossPromo::AdUnit)> getCrossPromoAd;
    // Whether a hidden cross-promotion rewarded advert granted its reward.
    std::function<bool(const Velmora::CrossPromo::IAd&)> grantReward;
    // The banner as the SDK facade shows and hides it, and whether one is on screen.
    std::function<void()> showBanner, hideBanner;
    std::function<bool()> bannerOnScreen;
    // The remote-configuration service; none: the framework's, when installed.
    Velmora::Firebase::IFirebaseRemoteConfigService* remoteConfig = nullptr;

    [[nodiscard]] std::string Parameter(const std::string& key) const;
    [[nodiscard]] std::string LocalParameter(const std::string& key) const;
    [[nodiscard]] std::shared_ptr<Velmora::CrossPromo::IAd> CrossPromoAd(Velmora::CrossPromo::AdUnit unit) const;
    [[nodiscard]] Velmora::Firebase::IFirebaseRemoteConfigService* RemoteConfig() const;
    // Real seconds a full-screen advert may stay up before its showing is ended as closed: the
    // local "fullscreen_ad_timeout", 120 when absent or not a positive number.
    [[nodiscard]] float FullscreenAdTimeout() const;
};

// The full-screen time-out from its setting's text: 120 s when it is not a positive number.
[[nodiscard]] float FullscreenAdTimeout(const std::string& text);

// A mechanism's start: its configuration now when remote values are loaded and again each time they
// load, and `deinitialize` when the framework shuts down; the subscriptions go into `connections`.
void ListenForConfiguration(const MechanismDependencies& dependencies, std::vector<Velmora::ScopedConnection>& connections,
                            const std::function<void()>& configure, const std::function<void()>& deinitialize);
// The cross-promotion switches of a mechanism: the "possible first" parameter set to "TRUE" sets
// `firstNonCPFired`; the interval parameter as `ReadInterval`. True when an interval was read.
bool ReadCrossPromoSettings(const MechanismDependencies& dependencies, const char* possibleFirstKey,
                            const char* intervalKey, int& interval, bool& firstNonCPFired);

// A cross-promotion interval parameter: "" keeps `current`; a text that is no 32-bit whole
// number gives 0.
[[nodiscard]] int ReadInterval(const std::string& text, int current);
// A 32-bit whole number in the invariant culture's integer form, or none.
[[nodiscard]] std::optional<int> ParseInt32(const std::string& text);
// A decimal number in the invariant culture's number form, or none.
[[nodiscard]] std::optional<double> ParseDecimal(const std::string& text);

} // namespace Tarnwick::Oxbrel

namespace Tarnwick::Oxbrel {

// The one cross-promotion advert a mechanism holds, with its four subscriptions, and the showing
// in progress: a held advert is shown once, and only the first outcome of a showing counts.
class CrossPromoSlot {
public:
    struct Handlers {
        std::function<void()> clicked, shown, hidden, showFailed;
    };

    CrossPromoSlot() = default;
    CrossPromoSlot(const CrossPromoSlot&) {}
    CrossPromoSlot& operator=(const CrossPromoSlot&) = delete;
    ~CrossPromoSlot() { Unsubscribe(); }

    [[nodiscard]] const std::shared_ptr<Velmora::CrossPromo::IAd>& Ad() const { return ad_; }
    // Held and not shown yet: ready for its one showing.
    [[nodiscard]] bool Ready() const { return ad_ != nullptr && !used_; }
    [[nodiscard]] bool Showing() const { return showing_; }
    [[nodiscard]] std::uint64_t ShowingId() const { return showingId_; }

    void Hold(std::shared_ptr<Velmora::CrossPromo::IAd> ad, Handlers handlers);
    // Shows the held advert; returns the showing's id.
    std::uint64_t Show();
    // The showing's first outcome: true once (and the showing is over), false for any later one.
    bool EndShowing();
    // Unsubscribes, destroys the advert and holds none.
    void Drop();

private:
    void Unsubscribe();

    std::shared_ptr<Velmora::CrossPromo::IAd> ad_;
    std::vector<Velmora::ScopedConnection> connections_;
    bool showing_ = false;
    bool used_ = false;
    std::uint64_t showingId_ = 0;
};

} // namespace Tarnwick::Oxbrel
