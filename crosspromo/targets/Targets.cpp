/*
 * Reports impressions and clicks through TrackingRequest and hands the outcome to the target's
 * callback. That callback runs before the method returns when no request is needed, and otherwise
 * on the network thread, from inside the request's own callback. The click targets split creatives
 * by their alternative address: the redirect target takes those without one, and false from it
 * leaves the click to the default target.
 */
#include "crosspromo/targets/ClickTargets.h"
#include "crosspromo/targets/DefaultImpressionTarget.h"
#include "crosspromo/targets/TrackingRequest.h"

#include "core/logging/Log.h"

#include <memory>

namespace Velmora::CrossPromo {

using Runtime::Net::TransferResult;
using Runtime::Net::TransferStatus;

namespace {

// Each retry starts from the previous answer's callback, so one request runs at a time and done is
// called once, at the first 2xx or after attempt 3.
void ImpressionAttempt(std::shared_ptr<const DisplayedAdInfo> info, int attempt, TargetResultCallback done) {
    TrackingRequest::Get(info->impressionTrackingUrl, true, [info, attempt, done](const TransferResult& result) {
        if (result.status == TransferStatus::Completed && result.httpStatus >= 200 && result.httpStatus < 300) {
            done(true);
            return;
        }
        Log::WarningFormat("[cp] Can't execute impression request on attempt {0} of 3.", attempt);
        if (attempt >= DefaultImpressionTarget::Attempts) {
            done(false);
            return;
        }
        ImpressionAttempt(info, attempt + 1, done);
    });
}

} // namespace

void DefaultImpressionTarget::ExecuteImpression(AdUnit, DisplayedAdInfo adInfo, TargetResultCallback done) {
    if (adInfo.impressionTrackingUrl.empty()) {
        done(false);
        return;
    }
    ImpressionAttempt(std::make_shared<const DisplayedAdInfo>(std::move(adInfo)), 1, std::move(done));
}

void RedirectAndOpenStoreClickTarget::ExecuteClick(AdUnit, DisplayedAdInfo adInfo, TargetResultCallback done) {
    if (!adInfo.alternativeClickUrl.empty() || adInfo.clickTrackingUrl.empty()) {
        done(false);
        return;
    }
    const std::string tracking = adInfo.clickTrackingUrl;
    // The links and the address are captured by value because the answer may come after this
    // method has returned.
    TrackingRequest::Get(tracking, false, [links = links_, tracking, done](const TransferResult& result) {
        if (result.status != TransferStatus::Completed) {
            done(false);
            return;
        }
        // A 302 without a Location gives an empty target, which StoreAppAddress turns down; with
        // any other status the tracking address itself is tried.
        const std::string target = result.httpStatus == 302 ? TrackingRequest::Header(result, "Location") : tracking;
        const auto text = links.StoreAppAddress(target);
        done(text && links.Open(*text));
    });
}

void DefaultClickTarget::ExecuteClick(AdUnit, DisplayedAdInfo adInfo, TargetResultCallback done) {
    if (adInfo.alternativeClickUrl.empty()) {
        done(!adInfo.clickTrackingUrl.empty() && links_.Open(adInfo.clickTrackingUrl));
        return;
    }
    // Tested before anything is opened, so a creative whose tracking address is empty or unusable
    // opens neither address.
    if (!links_.AddressToOpen(adInfo.clickTrackingUrl)) {
        Log::WarningFormat("[cp] Error when processing click.\n{0}",
                           "The click-tracking address `" + adInfo.clickTrackingUrl + "` is not a web address.");
        done(false);
        return;
    }
    (void)links_.Open(adInfo.alternativeClickUrl);
    // A ping that found no server ends the target as an error would: the chain goes on.
    TrackingRequest::Get(adInfo.clickTrackingUrl, true, [done = std::move(done)](const TransferResult& result) {
        // The HTTP status is not looked at: a completed 404 counts as answered, where an
        // impression needs 2xx.
        const bool answered = result.status == TransferStatus::Completed;
        if (!answered)
            Log::WarningFormat("[cp] Error when processing click.\n{0}", result.error);
        done(answered);
    });
}

} // namespace Velmora::CrossPromo
