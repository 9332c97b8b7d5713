#pragma once

#include "core/base/Event.h"
#include "crosspromo/IWaterfallsSource.h"
#include "crosspromo/vuxo/VuxoEnvironment.h"

#include <memory>
#include <mutex>
#include <string>

namespace Velmora::CrossPromo::Vuxo {

class VuxoConfigNode;

// The waterfall source of this game: once per start it asks the cross-promotion server
// ("api/queue") for the ads of every switched-on unit, after the player's advertising-identifier
// consent is known (the identifier is sent only when it is granted), and hands each unit's list to
// its controller.
//
// The request has up to three attempts, three seconds apart, each with a connect and a whole
// time-out; a 400 is not retried. Its answer is read on the network thread; the controllers guard
// themselves. The lookup of the controllers is the only field that the network thread reads after
// the start and the stop clears: it sits under `lock_`, so an answer after the stop touches nothing.
class VuxoWaterfallSource final : public IWaterfallsSource {
public:
    static constexpr int Attempts = 3;
    static constexpr double RetryWaitSeconds = 3.0;

    VuxoWaterfallSource();
    explicit VuxoWaterfallSource(VuxoEnvironment environment);
    ~VuxoWaterfallSource() override;

    void Initialize(AdControllerLookup getAdController) override;
    void Deinitialize() override;
    // Nothing calls it: gives at once an empty signature.
    void GetSkAdNetworkSignatureAsync(const std::string& promotedAppId, AdUnit adUnit, std::uint16_t fidelityType,
                                      AdSignatureCallback done) override;

    // The identifier the request carries (all zeros unless fetched).
    [[nodiscard]] std::string Idfa() const;

private:
    struct Run;

    void OnConsentStatus(int status);
    void FetchIdentifier();
    static void Query(const std::shared_ptr<Run>& run);
    static void SendAttempt(const std::shared_ptr<Run>& run, int attempt);

    VuxoEnvironment environment_;
    std::shared_ptr<Run> run_;
    ScopedConnection consentChanged_;
};

} // namespace Velmora::CrossPromo::Vuxo
