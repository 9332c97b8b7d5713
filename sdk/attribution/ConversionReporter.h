#pragma once

#include <string>

namespace Tarnwick::Oxbrel {

// Hooks for conversion-value reporting, which this platform does not have: the plain reporter
// stays disabled and the mid-core one does nothing, so both return at once. The last one made is
// the run's `Instance`.
class ConversionReporter {
public:
    ConversionReporter();
    virtual ~ConversionReporter();
    ConversionReporter(const ConversionReporter&) = delete;
    ConversionReporter& operator=(const ConversionReporter&) = delete;

    [[nodiscard]] static ConversionReporter* Instance();

    virtual void UpdateConversionValue(double lifetimeRevenue);
    virtual void IapPurchased(const std::string& purchaseId);
    virtual void SubscriptionPurchased(const std::string& subscriptionId);

    [[nodiscard]] bool Enabled() const { return enabled_; }

protected:
    bool enabled_ = false;
};

class MidCoreConversionReporter final : public ConversionReporter {
public:
    void UpdateConversionValue(double) override {}
    void IapPurchased(const std::string&) override {}
    void SubscriptionPurchased(const std::string&) override {}
};

} // namespace Tarnwick::Oxbrel
