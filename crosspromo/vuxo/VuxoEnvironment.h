#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Velmora::Privacy {
class IConsentService;
}
namespace Velmora::AdvertisingId {
class IAdvertisingIdService;
struct AdvertisingIdInfo;
}
namespace Runtime::Net {
class HttpClient;
}

namespace Velmora::CrossPromo::Vuxo {

class VuxoConfigNode;

// What the server connector and its display events take from the rest of the program; the
// framework's services by default, a test's own otherwise. The getters run on the main thread.
struct VuxoEnvironment {
    std::function<Privacy::IConsentService*()> consent;
    std::function<AdvertisingId::IAdvertisingIdService*()> advertisingId;
    std::function<std::shared_ptr<VuxoConfigNode>()> node;
    // The store identifier (queue requests) and the package identifier (display events).
    std::function<std::string()> storeApplicationId;
    std::function<std::string()> packageIdentifier;
    std::function<std::string()> deviceRegion;
    std::function<std::string()> deviceLanguage;
    // Calls back once, on the main thread, after that many seconds of real time.
    std::function<void(double seconds, std::function<void()> then)> wait;
    // The client must outlive every request (its callbacks hold no reference to it): the
    // process-wide one by default.
    std::function<Runtime::Net::HttpClient*()> httpClient;
    // A headless run (tests, bots, CI) has no network to rely on and must give the same run twice:
    // it asks only a server on this machine, and says once at information level that it does not
    // ask the configured one.
    std::function<bool()> headless;
    // Every request gives up after these; each time-out is an attempt without an answer.
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};

    [[nodiscard]] static VuxoEnvironment Framework();
};

// The address with its path (and query) replaced by `path`; empty when it has no scheme and host.
[[nodiscard]] std::string ReplacePath(const std::string& url, const std::string& path);
// A text of the server's or ours for a log line: every occurrence of `secret` redacted, cut at 2 KiB.
[[nodiscard]] std::string LoggableBody(std::string body, const std::string& secret);
// The status as the platform names it ("ServiceUnavailable"), or its number.
[[nodiscard]] std::string StatusName(int httpStatus);

// The identifier an answer of the identifier service gives, or all zeros (unsupported, an error:
// each logged as the server connector does).
[[nodiscard]] std::string IdentifierFromAnswer(const AdvertisingId::AdvertisingIdInfo& info);
// False, with one information line, when `url` is a server this run must not reach: any but the
// loopback in a headless run.
[[nodiscard]] bool MayReach(bool headless, const std::string& url);
// Without a consent service the identifier is fetched all the same; that is said once per start.
void WarnNoConsentService();

inline constexpr const char* ZeroIdfa = "00000000-0000-0000-0000-000000000000";

} // namespace Velmora::CrossPromo::Vuxo
