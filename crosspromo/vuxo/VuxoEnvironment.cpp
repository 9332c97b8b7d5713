/*
 * Connects the waterfall source and the impression target to the framework, and holds the helpers
 * both share. Framework fills a struct with callbacks that look a service up when they are called.
 * The free functions build request addresses, turn an identifier answer into a usable string,
 * decide whether a headless run may contact a server, and prepare text for the log. They keep no
 * state apart from a constant table of status names.
 */
#include "crosspromo/vuxo/VuxoEnvironment.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/Redaction.h"
#include "core/engine/Application.h"
#include "core/facade/IBehaviourHostService.h"
#include "core/logging/Log.h"
#include "core/metadata/ApplicationMetadataService.h"
#include "core/metadata/SystemLocaleProvider.h"
#include "core/utility/ThreadUtility.h"
#include "crosspromo/vuxo/QueueAnswer.h"
#include "crosspromo/vuxo/VuxoConfigNode.h"
#include "runtime/net/HttpClient.h"
#include "services/advertisingid/IAdvertisingIdService.h"
#include "services/privacy/IConsentService.h"

#include <map>

namespace Velmora::CrossPromo::Vuxo {

VuxoEnvironment VuxoEnvironment::Framework() {
    // Nothing is looked up here: each callback asks at call time, so a service registered after
    // this environment was built is still found.
    VuxoEnvironment environment;
    environment.consent = [] { return Core::GetService<Privacy::IConsentService>(); };
    environment.advertisingId = [] { return Core::GetService<AdvertisingId::IAdvertisingIdService>(); };
    // Falls back twice, first to loading the configuration and then to a node of defaults, so this
    // callback does not return null.
    environment.node = []() -> std::shared_ptr<VuxoConfigNode> {
        const auto config = Core::Config() ? Core::Config() : Config::ConfigTools::LoadConfig();
        auto node = config ? config->GetDeserializedPropertyTree<VuxoConfigNode>(VuxoConfigNode::ConfigKey) : nullptr;
        return node ? node : std::make_shared<VuxoConfigNode>();
    };
    environment.storeApplicationId = [] {
        const auto* metadata = Core::GetService<Metadata::IApplicationMetadataService>();
        return metadata != nullptr ? metadata->StoreApplicationIdentifier() : std::string();
    };
    environment.packageIdentifier = [] { return std::string(Metadata::ApplicationMetadataService::EngineApplicationIdentifier); };
    environment.deviceRegion = [] { return Metadata::SystemLocaleProvider::Region().TwoLetterISORegionName; };
    environment.deviceLanguage = [] { return Metadata::SystemLocaleProvider::Culture().TwoLetterISOLanguageName; };
    // A retry is scheduled from the network thread, so the host is looked up and used on the main
    // thread. The callback runs only if a behaviour host exists by then.
    environment.wait = [](double seconds, std::function<void()> then) {
        Utility::ThreadUtility::ExecuteOnMainThread([seconds, then = std::move(then)] {
            if (auto* host = Core::BehaviourHost())
                (void)host->InvokeAfterRealtime(then, static_cast<float>(seconds));
        });
    };
    environment.httpClient = [] { return &Runtime::Net::HttpClient::Shared(); };
    environment.headless = [] { return Engine::Application::IsBatchMode; };
    return environment;
}

std::string ReplacePath(const std::string& url, const std::string& path) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos || scheme == 0)
        return {};
    // With "https" the separator is at 5, so the search starts at 8, past its slashes. If nothing
    // follows the host, end is npos and substr takes the whole address.
    const std::size_t end = url.find_first_of("/?#", scheme + 3);
    const std::string root = url.substr(0, end);
    // The root ends right after the separator, so the host is empty.
    if (root.size() == scheme + 3)
        return {};
    return root + "/" + path;
}

std::string LoggableBody(std::string body, const std::string& secret) {
    constexpr std::size_t Limit = 2048;
    // An empty secret would match at every position and the loop would never end.
    if (!secret.empty() && secret != ZeroIdfa) {
        const std::string redacted = Diagnostics::Redaction::Redact(secret);
        // The search resumes behind the replacement, so the inserted text is not scanned again.
        for (std::size_t at = body.find(secret); at != std::string::npos; at = body.find(secret, at + redacted.size()))
            body.replace(at, secret.size(), redacted);
    }
    // Cutting comes after redacting: a cut through the secret would leave a part that the search
    // no longer matches.
    if (body.size() > Limit)
        body = body.substr(0, Limit) + "…";
    return body;
}

std::string IdentifierFromAnswer(const AdvertisingId::AdvertisingIdInfo& info) {
    if (!info.IsSupported) {
        Log::Info("[vuxo] This platform does not support advertising identifier.");
        return ZeroIdfa;
    }
    if (!info.ErrorMessage.empty()) {
        Log::Error("[vuxo] There was an error fetching advertising identifier " + info.ErrorMessage);
        return ZeroIdfa;
    }
    // An answer without an error may still carry no identifier; it is treated like an unsupported
    // platform, but without a log line.
    return info.Id.empty() ? std::string(ZeroIdfa) : info.Id;
}

bool MayReach(bool headless, const std::string& url) {
    if (!headless || QueueAnswerReader::IsLoopbackUrl(url))
        return true;
    Log::InfoFormat("[vuxo] Headless run: `{0}` is not on this machine and is not asked.", url);
    return false;
}

void WarnNoConsentService() {
    Log::Warning("[vuxo] Consent Service implementation is not available in project. App might be liable for using "
                 "IDFA w/o consent.");
}

std::string StatusName(int httpStatus) {
    static const std::map<int, const char*> names{
        {200, "OK"},           {201, "Created"},           {202, "Accepted"},           {204, "NoContent"},
        {301, "MovedPermanently"}, {302, "Found"},         {304, "NotModified"},        {400, "BadRequest"},
        {401, "Unauthorized"}, {403, "Forbidden"},         {404, "NotFound"},           {405, "MethodNotAllowed"},
        {408, "RequestTimeout"}, {409, "Conflict"},        {413, "RequestEntityTooLarge"}, {429, "TooManyRequests"},
        {500, "InternalServerError"}, {501, "NotImplemented"}, {502, "BadGateway"},     {503, "ServiceUnavailable"},
        {504, "GatewayTimeout"}};
    // A code outside the table is given as its number: 404 becomes "NotFound", 418 becomes "418".
    const auto found = names.find(httpStatus);
    return found != names.end() ? found->second : std::to_string(httpStatus);
}

} // namespace Velmora::CrossPromo::Vuxo
