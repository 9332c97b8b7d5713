#pragma once

#include "runtime/net/HttpTypes.h"

#include <chrono>
#include <functional>
#include <string>

namespace Runtime::Net {
class HttpClient;
}

namespace Velmora::CrossPromo {

// The tracking addresses' requests: GETs through the process-wide client (whose callbacks never
// outlive it), each with a connect and a whole time-out. The callback runs once, on the network
// thread.
struct TrackingRequest {
    static inline std::chrono::milliseconds connectTimeout{10000};
    static inline std::chrono::milliseconds totalTimeout{30000};

    static void Get(const std::string& url, bool followRedirects,
                    std::function<void(const Runtime::Net::TransferResult&)> done);
    // The named header of an answer, or empty.
    [[nodiscard]] static std::string Header(const Runtime::Net::TransferResult& result, const std::string& name);
};

} // namespace Velmora::CrossPromo
