/*
 * Reports displayed ads to the server, one POST per display. Initialize reads the package
 * identifier and fetches the advertising identifier once its consent allows it, then follows later
 * consent changes. ExecuteImpression moves to the main thread, where Execute checks both consents
 * again, builds the payload and passes it to SendRequest. The stored identifier is shared between
 * the fetch answer and the displays, so it is read and written under the lock. Initialize must run
 * before the first display, or the payload has an empty application id.
 */
#include "crosspromo/vuxo/VuxoImpressionTarget.h"

#include "core/diagnostics/Exceptions.h"
#include "core/json/Json.h"
#include "core/logging/Log.h"
#include "core/utility/ThreadUtility.h"
#include "crosspromo/vuxo/QueueAnswer.h"
#include "crosspromo/vuxo/QueueRecords.h"
#include "crosspromo/vuxo/VuxoConfigNode.h"
#include "runtime/net/HttpClient.h"
#include "services/advertisingid/IAdvertisingIdService.h"
#include "services/privacy/IConsentService.h"

#include <exception>

namespace Velmora::CrossPromo::Vuxo {

using Privacy::ConsentStatus;
using Privacy::ConsentType;

namespace {

// These names go into the event payload. The queue request calls the embedded square "video", so
// the two sets of names are not interchangeable.
const char* PlacementName(AdUnit unit) {
    switch (unit) {
    case AdUnit::EmbeddedSquare: return "default";
    case AdUnit::Banner: return "banner";
    case AdUnit::Interstitial: return "interstitial";
    case AdUnit::Rewarded: return "rewarded";
    }
    // Reached only by a value outside the enumeration; Execute turns the null into an exception.
    return nullptr;
}

bool IsKnownStatus(ConsentStatus status) {
    return status == ConsentStatus::Unknown || status == ConsentStatus::Granted || status == ConsentStatus::Denied;
}

} // namespace

VuxoImpressionTarget::VuxoImpressionTarget() : VuxoImpressionTarget(VuxoEnvironment::Framework()) {}

VuxoImpressionTarget::VuxoImpressionTarget(VuxoEnvironment environment) : environment_(std::move(environment)) {}

std::string VuxoImpressionTarget::Idfa() const {
    const std::lock_guard guard(lock_);
    return idfa_;
}

void VuxoImpressionTarget::Initialize() {
    appId_ = environment_.packageIdentifier ? environment_.packageIdentifier() : std::string();
    Privacy::IConsentService* consent = environment_.consent ? environment_.consent() : nullptr;
    // Without a consent service there is nothing to subscribe to, so the identifier is fetched
    // once and Execute skips its consent checks too.
    if (consent == nullptr) {
        WarnNoConsentService();
        FetchIdentifier();
        return;
    }
    const ConsentStatus status = consent->GetConsentStatus(ConsentType::AdvertisingIdentifier);
    // Unknown and Denied pass through without a fetch; the subscription below catches a later
    // grant.
    if (status == ConsentStatus::Granted)
        FetchIdentifier();
    else if (!IsKnownStatus(status))
        Exceptions::Throw(ArgumentOutOfRangeException("status", "Specified argument was out of the range of valid values."));
    // The subscription stays for the whole life of the target, so each new grant fetches again. A
    // denial needs no action here because Execute checks the consent at every display. The handler
    // captures this, so the connection must end before the object does.
    consentChanged_ = consent->ConsentStatusChanged().Add([this](ConsentType type, ConsentStatus changed) {
        if (type != ConsentType::AdvertisingIdentifier)
            return;
        if (changed == ConsentStatus::Granted)
            FetchIdentifier();
        else if (!IsKnownStatus(changed))
            Exceptions::Throw(ArgumentOutOfRangeException("status", "Specified argument was out of the range of valid values."));
    });
}

void VuxoImpressionTarget::Deinitialize() {
    consentChanged_.Disconnect();
}

void VuxoImpressionTarget::FetchIdentifier() {
    AdvertisingId::IAdvertisingIdService* advertisingId = environment_.advertisingId ? environment_.advertisingId() : nullptr;
    if (advertisingId == nullptr)
        return;
    // When no shared pointer owns the target this is empty, and each answer would be dropped.
    const std::weak_ptr<VuxoImpressionTarget> weak = weak_from_this();
    try {
        advertisingId->GetAdvertisingIdInfoAsync([weak](const AdvertisingId::AdvertisingIdInfo& info) {
            const auto self = weak.lock();
            if (!self)
                return;
            const std::string idfa = IdentifierFromAnswer(info);
            // The answer is evaluated and logged before the lock is taken, so the lock covers only
            // the assignment.
            const std::lock_guard guard(self->lock_);
            self->idfa_ = idfa;
        });
    } catch (const std::exception& error) {
        Log::Error(std::string("[vuxo] Error fetching Advertising Identifier. ") + error.what());
    }
}

void VuxoImpressionTarget::ExecuteImpression(AdUnit adUnit, DisplayedAdInfo adInfo, TargetResultCallback done) {
    // The ad has its own tracking address, so this target declines at once, on the calling thread.
    if (!adInfo.impressionTrackingUrl.empty()) {
        done(false);
        return;
    }
    // The consent service is main-thread code; the chain may be on the network thread.
    Utility::ThreadUtility::ExecuteOnMainThread([weak = weak_from_this(), adUnit, adInfo, done = std::move(done)]() mutable {
        const auto self = weak.lock();
        if (!self)
            return;
        // Execute throws on consent or unit values it does not know. The exception is logged here
        // and does not reach the main-thread dispatcher.
        try {
            self->Execute(adUnit, adInfo, std::move(done));
        } catch (const std::exception& error) {
            Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", std::string(error.what()));
        }
    });
}

void VuxoImpressionTarget::Execute(AdUnit adUnit, const DisplayedAdInfo& adInfo, TargetResultCallback done) {
    // Works on a copy: an identifier that arrives from now on counts for later displays only.
    std::string idfa = Idfa();
    if (Privacy::IConsentService* consent = environment_.consent ? environment_.consent() : nullptr) {
        // Only an explicit denial stops the report; an undecided analytics consent lets it
        // through.
        if (consent->GetConsentStatus(ConsentType::Analytics) == ConsentStatus::Denied) {
            done(false);
            return;
        }
        const ConsentStatus status = consent->GetConsentStatus(ConsentType::AdvertisingIdentifier);
        if (!IsKnownStatus(status))
            throw ArgumentOutOfRangeException("status", "Specified argument was out of the range of valid values.");
        // The stored identifier may date from an earlier grant, so it is replaced for this display
        // unless the consent is granted now.
        if (status != ConsentStatus::Granted)
            idfa = ZeroIdfa;
    }
    const char* placement = PlacementName(adUnit);
    if (placement == nullptr)
        throw ArgumentOutOfRangeException("adUnit", "Specified argument was out of the range of valid values.");
    EventPayload payload;
    payload.idfa = idfa;
    payload.appId = appId_;
    payload.adUnitType = placement;
    payload.promotedAppName = adInfo.promotedAppName;
    payload.promotedAppId = adInfo.promotedAppId;
    payload.promotedAppType = adInfo.promotedMediaType;
    payload.clickTrackingUrl = adInfo.clickTrackingUrl;
    payload.assetUrl = adInfo.creationId;
    // SendRequest calls back however the request ended, so true means that this target took the
    // display on, not that the server accepted it.
    SendRequest(payload, [done = std::move(done)] { done(true); });
}

void VuxoImpressionTarget::SendRequest(const EventPayload& payload, std::function<void()> done) {
    // The node is asked for at every send, whereas the waterfall source keeps the one it took at
    // its start.
    const auto node = environment_.node ? environment_.node() : nullptr;
    const std::string url = node ? ReplacePath(node->serviceUrl, "api/event") : std::string();
    // ReplacePath gives an empty string for an address without scheme or host, and for a missing
    // node the string is empty from the start.
    if (url.empty() || !QueueAnswerReader::IsFetchableFileUrl(url)) {
        Log::ErrorFormat("[vuxo] Impression event failed client-side.\nException:{0}\nMessage:\n{1}",
                         std::string("ArgumentException"), "The service address `" + (node ? node->serviceUrl : "") +
                                                               "` is not an https address.");
        done();
        return;
    }
    Runtime::Net::HttpClient* client = environment_.httpClient ? environment_.httpClient() : nullptr;
    // The client is tested first, so without one the headless message is not logged.
    if (client == nullptr || !MayReach(environment_.headless && environment_.headless(), url)) {
        done();
        return;
    }
    Runtime::Net::HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    request.body = Serialization::Json::Json::SerializeToString(payload);
    request.connectTimeout = environment_.connectTimeout;
    request.totalTimeout = environment_.totalTimeout;
    // The request is moved into Send, so the callback needs its own copies for the log. It
    // captures nothing of the target, which may be gone when the answer arrives.
    const std::string sent = request.body;
    const std::string idfa = payload.idfa;
    (void)client->Send(std::move(request), {nullptr, [sent, idfa, done = std::move(done)](const Runtime::Net::TransferResult& result) {
        if (result.status != Runtime::Net::TransferStatus::Completed) {
            Log::WarningFormat("[vuxo] Failed to send impression event.\nException:{0}\nMessage:\n{1}",
                               std::string("HttpRequestException"), result.error);
        } else if (result.httpStatus < 200 || result.httpStatus >= 300) {
            Log::ErrorFormat("[vuxo] Impression event failed server-side.\nHttp code:{0}\nMessage:\n{1}\nPayload: {2}",
                             StatusName(result.httpStatus), LoggableBody(result.body, idfa), LoggableBody(sent, idfa));
        }
        done();
    }});
}

} // namespace Velmora::CrossPromo::Vuxo
