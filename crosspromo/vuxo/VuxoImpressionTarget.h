#pragma once

#include "core/base/Event.h"
#include "crosspromo/IImpressionTarget.h"
#include "crosspromo/vuxo/VuxoEnvironment.h"

#include <memory>
#include <mutex>
#include <string>

namespace Velmora::CrossPromo::Vuxo {

struct EventPayload;

// Reports a display to the cross-promotion server ("api/event") for ads without a tracking
// address of their own, once, whatever the server answers. Nothing is sent while the analytics
// consent is denied; the identifier goes along only while its consent is granted.
//
// The consent is read on the main thread (the chain may call from the network thread); the
// identifier, which a consent change may replace meanwhile, sits under `lock_`. Owned by a
// shared pointer (the type registry makes it so): answers reach it only while it lives.
class VuxoImpressionTarget final : public IImpressionTarget, public std::enable_shared_from_this<VuxoImpressionTarget> {
public:
    VuxoImpressionTarget();
    explicit VuxoImpressionTarget(VuxoEnvironment environment);

    [[nodiscard]] int Priority() const override { return -10; }
    void Initialize() override;
    void Deinitialize() override;
    void ExecuteImpression(AdUnit adUnit, DisplayedAdInfo adInfo, TargetResultCallback done) override;
    // One POST, no retry; `done` once it has ended, however.
    void SendRequest(const EventPayload& payload, std::function<void()> done);

    [[nodiscard]] std::string Idfa() const;

private:
    void FetchIdentifier();
    void Execute(AdUnit adUnit, const DisplayedAdInfo& adInfo, TargetResultCallback done);

    VuxoEnvironment environment_;
    mutable std::mutex lock_;
    std::string idfa_ = ZeroIdfa;
    std::string appId_;
    ScopedConnection consentChanged_;
};

} // namespace Velmora::CrossPromo::Vuxo
