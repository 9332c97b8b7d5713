/*
 * Supplies the plumbing for advert mechanisms: outside lookups with fallbacks, number parsing,
 * start-up subscriptions and the holder of a single cross-promotion advert. Settings arrive as
 * text and pass through the parsers, so a bad value ends as a default or 0 rather than an error. A
 * slot goes through Hold, Show, EndShowing and Drop, and its showing id changes at both the start
 * and the end of a showing, which lets a caller recognise an outdated one.
 */
#include "sdk/ads/MechanismSupport.h"

#include "core/Core.h"
#include "core/json/JsonScalar.h"
#include "services/firebase/FirebaseRemoteConfig.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Tarnwick::Oxbrel {

namespace Json = Velmora::Serialization::Json;

constexpr float DefaultFullscreenAdTimeout = 120.0f;

std::string MechanismDependencies::Parameter(const std::string& key) const {
    return getParameter ? getParameter(key) : std::string();
}

std::string MechanismDependencies::LocalParameter(const std::string& key) const {
    return getLocalParameter ? getLocalParameter(key) : std::string();
}

std::shared_ptr<Velmora::CrossPromo::IAd> MechanismDependencies::CrossPromoAd(Velmora::CrossPromo::AdUnit unit) const {
    return getCrossPromoAd ? getCrossPromoAd(unit) : nullptr;
}

Velmora::Firebase::IFirebaseRemoteConfigService* MechanismDependencies::RemoteConfig() const {
    return remoteConfig != nullptr ? remoteConfig
                                   : Velmora::Core::GetService<Velmora::Firebase::IFirebaseRemoteConfigService>();
}

float MechanismDependencies::FullscreenAdTimeout() const {
    // The qualification is needed: inside the member, the bare name would find the member itself,
    // not the free function taking text.
    return Oxbrel::FullscreenAdTimeout(LocalParameter("fullscreen_ad_timeout"));
}

float FullscreenAdTimeout(const std::string& text) {
    const auto parsed = ParseDecimal(text);
    // "45" gives 45, while "", "0", "-5" and "abc" all give 120.
    return parsed && std::isfinite(*parsed) && *parsed > 0.0 ? static_cast<float>(*parsed) : DefaultFullscreenAdTimeout;
}

std::optional<int> ParseInt32(const std::string& text) {
    const auto value =
        Json::ParseSigned(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<double> ParseDecimal(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    return Json::ParseFloating(text);
}

void ListenForConfiguration(const MechanismDependencies& dependencies, std::vector<Velmora::ScopedConnection>& connections,
                            const std::function<void()>& configure, const std::function<void()>& deinitialize) {
    if (auto* remote = dependencies.RemoteConfig()) {
        // Values loaded before this call are applied at once, as the subscription below only
        // covers later loads. `configure` can therefore run several times and must tolerate it.
        if (remote->IsRemoteConfigLoaded())
            configure();
        connections.emplace_back(remote->RemoteConfigLoadingSucceeded().Add([configure](const auto&) { configure(); }));
    }
    connections.emplace_back(Velmora::Core::WillDeinitialize.Add(deinitialize));
}

bool ReadCrossPromoSettings(const MechanismDependencies& dependencies, const char* possibleFirstKey,
                            const char* intervalKey, int& interval, bool& firstNonCPFired) {
    // The match is exact, so "true" does not count, and the flag is only ever set here, never
    // cleared.
    if (dependencies.Parameter(possibleFirstKey) == "TRUE")
        firstNonCPFired = true;
    const auto text = dependencies.Parameter(intervalKey);
    if (text.empty())
        return false;
    interval = ReadInterval(text, interval);
    return true;
}

int ReadInterval(const std::string& text, int current) {
    if (text.empty())
        return current;
    // With `current` at 7, "" keeps 7, but "abc" or the too large "3000000000" gives 0.
    return ParseInt32(text).value_or(0);
}

} // namespace Tarnwick::Oxbrel

namespace Tarnwick::Oxbrel {

void CrossPromoSlot::Hold(std::shared_ptr<Velmora::CrossPromo::IAd> ad, Handlers handlers) {
    Unsubscribe();
    ad_ = std::move(ad);
    showing_ = used_ = false;
    if (!ad_)
        return;
    connections_.emplace_back(ad_->Clicked().Add(std::move(handlers.clicked)));
    connections_.emplace_back(ad_->Shown().Add(std::move(handlers.shown)));
    connections_.emplace_back(ad_->Hidden().Add(std::move(handlers.hidden)));
    connections_.emplace_back(ad_->ShowFailed().Add(std::move(handlers.showFailed)));
}

std::uint64_t CrossPromoSlot::Show() {
    // Needs a held advert. The state is set before the advert's own Show, so a handler called from
    // within it can already end the showing.
    showing_ = used_ = true;
    // The id is kept aside because EndShowing may advance the counter meanwhile: 5 is returned
    // while ShowingId() already reads 6.
    const auto id = ++showingId_;
    // Held by value: a handler may drop the advert while it shows itself.
    const auto ad = ad_;
    ad->Show();
    return id;
}

bool CrossPromoSlot::EndShowing() {
    if (!showing_)
        return false;
    showing_ = false;
    ++showingId_;
    return true;
}

void CrossPromoSlot::Drop() {
    Unsubscribe();
    showing_ = false;
    // The slot is emptied before Destroy, so code reached from there finds no advert held.
    if (auto ad = std::exchange(ad_, nullptr))
        ad->Destroy();
}

void CrossPromoSlot::Unsubscribe() { connections_.clear(); }

} // namespace Tarnwick::Oxbrel
