#pragma once

#include "crosspromo/IAdFilter.h"

namespace Velmora::CrossPromo {

// Keeps ads of apps already on the device off the screen: asks the package manager plug-in
// whether the promoted package can be launched. A failing query lets the ad be shown.
class LocalAdFilter final : public IAdFilter {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    [[nodiscard]] bool CanShowAd(const AdFilterArgs& args) override;
};

// For runs without a package manager: every ad may be shown.
class EditorAdFilter final : public IAdFilter {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    [[nodiscard]] bool CanShowAd(const AdFilterArgs&) override { return true; }
};

} // namespace Velmora::CrossPromo
