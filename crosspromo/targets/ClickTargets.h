#pragma once

#include "crosspromo/IClickTarget.h"
#include "crosspromo/targets/StoreLinks.h"

namespace Velmora::CrossPromo {

// Creatives with a click-tracking address and no alternative: follows one redirect itself and
// opens the store app's page directly when it leads to the store's web host. Declines (silently)
// whatever it cannot open, so the default target opens the tracking address instead.
class RedirectAndOpenStoreClickTarget final : public IClickTarget {
public:
    [[nodiscard]] int Priority() const override { return 80; }
    void Initialize() override { links_ = StoreLinks::FromConfiguration(); }
    void Deinitialize() override {}
    void ExecuteClick(AdUnit adUnit, DisplayedAdInfo adInfo, TargetResultCallback done) override;

private:
    StoreLinks links_;
};

// Everything else: opens the alternative click address (after starting the tracking ping) or the
// tracking address itself.
class DefaultClickTarget final : public IClickTarget {
public:
    [[nodiscard]] int Priority() const override { return -1000; }
    void Initialize() override { links_ = StoreLinks::FromConfiguration(); }
    void Deinitialize() override {}
    void ExecuteClick(AdUnit adUnit, DisplayedAdInfo adInfo, TargetResultCallback done) override;

private:
    StoreLinks links_;
};

} // namespace Velmora::CrossPromo
