/*
 * Keeps one shared pointer to the most recently constructed reporter, set by the constructor and
 * handed out by `Instance`, which gives null when there is none.
 */
#include "sdk/attribution/ConversionReporter.h"

namespace Tarnwick::Oxbrel {

namespace {
ConversionReporter*& Current() {
    static ConversionReporter* current = nullptr;
    return current;
}
} // namespace

ConversionReporter::ConversionReporter() { Current() = this; }

ConversionReporter::~ConversionReporter() {
    // Destroying an older reporter must not clear the pointer to a newer one.
    if (Current() == this)
        Current() = nullptr;
}

ConversionReporter* ConversionReporter::Instance() { return Current(); }

void ConversionReporter::UpdateConversionValue(double) {
    if (!enabled_)
        return;
}

void ConversionReporter::IapPurchased(const std::string&) {
    if (!enabled_)
        return;
}

void ConversionReporter::SubscriptionPurchased(const std::string&) {
    if (!enabled_)
        return;
}

} // namespace Tarnwick::Oxbrel
