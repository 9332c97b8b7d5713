/*
 * Fills a request from the two shared time-outs, read afresh on each call, and hands it to the
 * process-wide client along with the callback; Header then picks a value out of the result.
 */
#include "crosspromo/targets/TrackingRequest.h"

#include "runtime/net/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace Velmora::CrossPromo {

void TrackingRequest::Get(const std::string& url, bool followRedirects,
                          std::function<void(const Runtime::Net::TransferResult&)> done) {
    Runtime::Net::HttpRequest request;
    request.url = url;
    request.followRedirects = followRedirects;
    request.connectTimeout = connectTimeout;
    request.totalTimeout = totalTimeout;
    (void)Runtime::Net::HttpClient::Shared().Send(std::move(request), {nullptr, std::move(done)});
}

std::string TrackingRequest::Header(const Runtime::Net::TransferResult& result, const std::string& name) {
    const auto same = [&](const Runtime::Net::HttpHeader& header) {
        return std::equal(header.name.begin(), header.name.end(), name.begin(), name.end(),
                          [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    };
    // Searches from the end, so the last of several headers with the name wins; case is ignored,
    // so `location` finds `Location`.
    const auto found = std::find_if(result.headers.rbegin(), result.headers.rend(), same);
    return found != result.headers.rend() ? found->value : std::string();
}

} // namespace Velmora::CrossPromo
