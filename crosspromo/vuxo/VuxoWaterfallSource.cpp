/*
 * Asks the server once per start for ads and hands each unit's list to its controller. Initialize
 * copies what the request needs into a Run, and OnConsentStatus then fetches the identifier,
 * queries without it, or waits for a decision. Query checks the settings and builds the body, and
 * SendAttempt posts it, retries failures and delivers the answer. Callbacks share the Run instead
 * of the source, so they can outlive it. Deinitialize must come before the controllers are
 * destroyed, because it waits for a delivery in progress and blocks later ones.
 */
#include "crosspromo/vuxo/VuxoWaterfallSource.h"

#include "core/json/Json.h"
#include "core/logging/Log.h"
#include "crosspromo/IAdUnitController.h"
#include "crosspromo/controllers/BannerController.h"
#include "crosspromo/vuxo/QueueAnswer.h"
#include "crosspromo/vuxo/QueueRecords.h"
#include "crosspromo/vuxo/VuxoConfigNode.h"
#include "runtime/net/HttpClient.h"
#include "services/advertisingid/IAdvertisingIdService.h"
#include "services/privacy/IConsentService.h"

#include <chrono>
#include <exception>

namespace Velmora::CrossPromo::Vuxo {

using Privacy::ConsentStatus;
using Privacy::ConsentType;

// Everything one start's request needs, shared with the network thread's callbacks.
struct VuxoWaterfallSource::Run {
    // Guards getAdController and idfa; the other fields are filled in before the request goes out.
    mutable std::mutex lock;
    // Held while an answer reaches the controllers: the stop takes it too, so once the stop has
    // returned no answer can reach a controller that is gone.
    std::mutex delivery;
    AdControllerLookup getAdController; // cleared at the stop
    std::string idfa = ZeroIdfa;
    std::shared_ptr<VuxoConfigNode> node;
    std::string appId;
    std::string region;
    std::string language;
    // Query sets the address and body once, so every attempt sends the same content.
    std::string url;
    std::string body;
    std::function<void(double, std::function<void()>)> wait;
    Runtime::Net::HttpClient* client = nullptr;
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds totalTimeout{0};
    // Set once a request is about to go out, so that one start sends no second query.
    bool queried = false;
    bool headless = false;

    // Returns a copy, so the caller can use the lookup without holding the lock.
    [[nodiscard]] AdControllerLookup Lookup() const {
        const std::lock_guard guard(lock);
        return getAdController;
    }
};

VuxoWaterfallSource::VuxoWaterfallSource() : VuxoWaterfallSource(VuxoEnvironment::Framework()) {}

VuxoWaterfallSource::VuxoWaterfallSource(VuxoEnvironment environment) : environment_(std::move(environment)) {}

// Covers a source destroyed without Deinitialize.
VuxoWaterfallSource::~VuxoWaterfallSource() {
    Stop();
}

void VuxoWaterfallSource::Stop() {
    // There is no Run before the first Initialize.
    if (!run_)
        return;
    // SendAttempt takes the two mutexes in this same order, delivery first and then lock inside
    // Lookup. Reversing them here could deadlock. Taking delivery also makes the stop wait until a
    // running hand-over is finished.
    const std::lock_guard delivering(run_->delivery);
    const std::lock_guard guard(run_->lock);
    run_->getAdController = nullptr;
}

std::string VuxoWaterfallSource::Idfa() const {
    if (!run_)
        return ZeroIdfa;
    const std::lock_guard guard(run_->lock);
    return run_->idfa;
}

void VuxoWaterfallSource::Initialize(AdControllerLookup getAdController) {
    // Each start gets a fresh Run, and callbacks of an earlier start keep their own. Deinitialize
    // must come between two starts, or the old Run keeps its lookup and can still deliver.
    run_ = std::make_shared<Run>();
    run_->getAdController = std::move(getAdController);
    run_->node = environment_.node ? environment_.node() : nullptr;
    if (!run_->node)
        run_->node = std::make_shared<VuxoConfigNode>();
    // The environment's getters belong to the main thread, but Query may run wherever the
    // identifier answer arrives, so the values are taken now.
    run_->appId = environment_.storeApplicationId ? environment_.storeApplicationId() : std::string();
    run_->region = environment_.deviceRegion ? environment_.deviceRegion() : std::string();
    run_->language = environment_.deviceLanguage ? environment_.deviceLanguage() : std::string();
    run_->wait = environment_.wait;
    run_->client = environment_.httpClient ? environment_.httpClient() : nullptr;
    run_->headless = environment_.headless && environment_.headless();
    run_->connectTimeout = environment_.connectTimeout;
    run_->totalTimeout = environment_.totalTimeout;
    Log::Info("Initializing VUXO waterfall source");
    Privacy::IConsentService* consent = environment_.consent ? environment_.consent() : nullptr;
    if (consent == nullptr) {
        WarnNoConsentService();
        FetchIdentifier();
        return;
    }
    OnConsentStatus(static_cast<int>(consent->GetConsentStatus(ConsentType::AdvertisingIdentifier)));
}

// A status outside the three cases starts nothing, while the impression target throws on one.
void VuxoWaterfallSource::OnConsentStatus(int status) {
    switch (static_cast<ConsentStatus>(status)) {
    case ConsentStatus::Granted:
        FetchIdentifier();
        break;
    case ConsentStatus::Denied:
        // Nothing has been fetched on this path, so the request carries ZeroIdfa.
        Query(run_);
        break;
    case ConsentStatus::Unknown:
        // Not decided yet: the first change of this consent settles it.
        if (Privacy::IConsentService* consent = environment_.consent ? environment_.consent() : nullptr)
            consentChanged_ = consent->ConsentStatusChanged().Add([this](ConsentType type, ConsentStatus changed) {
                if (type != ConsentType::AdvertisingIdentifier)
                    return;
                // Disconnecting must come first: if the new status is Unknown again, the call
                // below subscribes anew, and a later disconnect would drop that subscription.
                consentChanged_.Disconnect();
                OnConsentStatus(static_cast<int>(changed));
            });
        break;
    }
}

void VuxoWaterfallSource::FetchIdentifier() {
    AdvertisingId::IAdvertisingIdService* advertisingId = environment_.advertisingId ? environment_.advertisingId() : nullptr;
    if (advertisingId == nullptr) {
        Log::Warning("[vuxo] Advertisements service is not available in the project, and the advertising identifier "
                     "can't be fetched");
        // The ads can be requested without an identifier, so a missing service does not stop the
        // query.
        Query(run_);
        return;
    }
    // A weak pointer lets an answer that comes after the source is gone find no Run and do
    // nothing.
    const std::weak_ptr<Run> weak = run_;
    try {
        advertisingId->GetAdvertisingIdInfoAsync([weak](const AdvertisingId::AdvertisingIdInfo& info) {
            const auto run = weak.lock();
            if (!run)
                return;
            // The outer try covers only the call itself; an answer that arrives later needs its
            // own.
            try {
                {
                    // The inner block releases the lock before Query, which locks the same mutex
                    // through Lookup. Holding it across that call would deadlock.
                    const std::lock_guard guard(run->lock);
                    run->idfa = IdentifierFromAnswer(info);
                }
                Query(run);
            } catch (const std::exception& error) {
                Log::Error(std::string("[vuxo] Error fetching Advertising Identifier. ") + error.what());
            }
        });
    } catch (const std::exception& error) {
        Log::Error(std::string("[vuxo] Error fetching Advertising Identifier. ") + error.what());
    }
}

void VuxoWaterfallSource::Query(const std::shared_ptr<Run>& run) {
    // An empty lookup means the source was stopped, perhaps while the identifier was being
    // fetched.
    if (!run || run->queried || !run->Lookup())
        return;
    const VuxoConfigNode& node = *run->node;
    // The id is the store identifier taken in Initialize, not a field of the node.
    if (run->appId.empty()) {
        Log::Warning("[vuxo] App Id is not set in Vuxo Config Node. Won't query service for ads.");
        return;
    }
    if (!node.queryForBanners && !node.queryForEmbeddedSquare && !node.queryForInterstitials && !node.queryForRewarded) {
        Log::Warning("[vuxo] There's no ad unit for which 'Use' is marked as 'true' in the Vuxo Config Node. Won't "
                     "query service for ads.");
        return;
    }
    run->url = ReplacePath(node.serviceUrl, "api/queue");
    // The server's address is a setting: only HTTPS leaves the device (plain HTTP to the loopback).
    if (run->url.empty() || !QueueAnswerReader::IsFetchableFileUrl(run->url)) {
        Log::ErrorFormat("[vuxo] The service address `{0}` is not an https address. Won't query service for ads.",
                         node.serviceUrl);
        return;
    }
    if (!MayReach(run->headless, run->url))
        return;
    if (!run->client) {
        Log::Error("[vuxo] No HTTP client; won't query service for ads.");
        return;
    }
    QueuePayload payload;
    {
        const std::lock_guard guard(run->lock);
        payload.idfa = run->idfa;
    }
    payload.appId = run->appId;
    payload.deviceRegion = run->region;
    payload.deviceLanguage = run->language;
    // The list follows the switches in this order: with only banners and rewarded on it is
    // "banner", "rewarded".
    if (node.queryForBanners)
        payload.adUnits.emplace_back("banner");
    if (node.queryForEmbeddedSquare)
        payload.adUnits.emplace_back("video");
    if (node.queryForInterstitials)
        payload.adUnits.emplace_back("interstitial");
    if (node.queryForRewarded)
        payload.adUnits.emplace_back("rewarded");
    run->body = Serialization::Json::Json::SerializeToString(payload);
    // Set only after all checks have passed, so a refused query does not count as sent.
    run->queried = true;
    SendAttempt(run, 1);
}

// Attempts count from 1. With the default time-outs a start gives up after roughly 96 seconds at
// worst: three attempts of 30 seconds and two waits of 3.
void VuxoWaterfallSource::SendAttempt(const std::shared_ptr<Run>& run, int attempt) {
    Log::InfoFormat("Querying {0} on attempt {1} of {2}", run->url, attempt, Attempts);
    Runtime::Net::HttpRequest request;
    request.url = run->url;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    // Copied, not moved, because a retry and the error log need the body again.
    request.body = run->body;
    request.connectTimeout = run->connectTimeout;
    request.totalTimeout = run->totalTimeout;
    (void)run->client->Send(std::move(request), {nullptr, [run, attempt](const Runtime::Net::TransferResult& result) {
        try {
            // Without a completed transfer there is no status to judge, so each test below checks
            // this first.
            const bool answered = result.status == Runtime::Net::TransferStatus::Completed;
            std::string idfa;
            {
                const std::lock_guard guard(run->lock);
                idfa = run->idfa;
            }
            // The same body would be sent again, so a retry could not mend a rejected request.
            if (answered && result.httpStatus == 400) {
                Log::Error("[vuxo] Bad Request. No retry attempts will be made.\nRequest sent:" +
                           LoggableBody(run->body, idfa) + "\nResponse received:" + LoggableBody(result.body, idfa));
                return;
            }
            if (answered && result.httpStatus >= 200 && result.httpStatus < 300) {
                // Success without content leaves the controllers as they are and is not retried.
                if (result.httpStatus == 204) {
                    Log::Info("[vuxo] queue request was successful, but no content is available for this app.");
                    return;
                }
                // Held until the last controller has its list, so Stop cannot return in between. A
                // controller must not stop the source from within this hand-over, as Stop needs
                // the same mutex.
                const std::lock_guard delivering(run->delivery);
                const AdControllerLookup lookup = run->Lookup();
                if (!lookup) {
                    Log::Error("[vuxo] Exception during communication with server.\nThe source was stopped.");
                    return;
                }
                QueueAnswerOptions options;
                options.appId = run->appId;
                options.bannerHtmlContainer = run->node->bannerHtmlContainer;
                // These come from the node that chose the requested units, so the answer is read
                // with the same switches.
                options.queryForBanners = run->node->queryForBanners;
                options.queryForEmbeddedSquare = run->node->queryForEmbeddedSquare;
                options.queryForInterstitials = run->node->queryForInterstitials;
                options.queryForRewarded = run->node->queryForRewarded;
                options.supportedBannerWidth = static_cast<int>(BannerController::GetSupportedBannerSize().first);
                const QueueAnswer answer = QueueAnswerReader::Read(result.body, options);
                for (const auto& [unit, entries] : answer.waterfalls) {
                    IAdUnitController* controller = lookup(unit);
                    if (controller == nullptr) {
                        Log::Error("[vuxo] Could not communicate with Ad Controller to set waterfalls data");
                        // A missing controller costs only its own unit; the others still get their
                        // lists.
                        continue;
                    }
                    controller->SetWaterfallsData(entries);
                }
                return;
            }
            Log::WarningFormat("[vuxo] Could not fetch data from server on attempt {0} of {1}. Http return code: {2}. "
                               "Waiting {3} seconds to retry.",
                               attempt, Attempts, answered ? StatusName(result.httpStatus) : std::string("0"),
                               static_cast<int>(RetryWaitSeconds));
            // Transfers without an answer and all remaining codes, such as 404 or 503, get here.
            // Attempts 1 and 2 go on to a retry, and attempt 3 ends the run.
            if (attempt >= Attempts) {
                Log::ErrorFormat("[vuxo] Could not fetch queue data after {0} failed attempts.", Attempts);
                return;
            }
            // An environment without a timer retries at once, from inside this callback.
            if (!run->wait) {
                SendAttempt(run, attempt + 1);
                return;
            }
            // The captured Run stays alive through the wait, even if the source is destroyed
            // meanwhile.
            run->wait(RetryWaitSeconds, [run, attempt] { SendAttempt(run, attempt + 1); });
        } catch (const std::exception& error) {
            Log::ErrorFormat("[vuxo] Exception during communication with server.\n{0}", std::string(error.what()));
        }
    }});
}

void VuxoWaterfallSource::Deinitialize() {
    // Drops a pending wait for the consent, so a later decision no longer starts a query.
    consentChanged_.Disconnect();
    Stop();
}

void VuxoWaterfallSource::GetSkAdNetworkSignatureAsync(const std::string&, AdUnit, std::uint16_t,
                                                       AdSignatureCallback done) {
    // The callback gets a default response, not a null pointer, before this method returns.
    if (done)
        done(std::make_shared<SignResponse>());
}

} // namespace Velmora::CrossPromo::Vuxo
