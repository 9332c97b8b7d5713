#pragma once

#include "crosspromo/AdUnit.h"
#include "crosspromo/WaterfallEntry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::CrossPromo::Vuxo {

// What the reader of an "api/queue" answer needs to know of the request.
struct QueueAnswerOptions {
    std::string appId;
    std::string bannerHtmlContainer;
    bool queryForBanners = true;
    bool queryForEmbeddedSquare = true;
    bool queryForInterstitials = true;
    bool queryForRewarded = true;
    int supportedBannerWidth = 320;
};

struct QueueAnswer {
    // The waterfall of each asked unit that had elements, in the order banner, embedded square,
    // interstitial, rewarded.
    std::vector<std::pair<AdUnit, std::vector<WaterfallEntry>>> waterfalls;
};

// The server is outside input: an answer is read only up to a size, a unit only up to a number of
// elements, and an element that lacks its app or files, or names a file to fetch other than over
// HTTPS (plain HTTP only on the loopback) or a tracking address other than HTTP(S), is dropped
// with a warning naming the unit and the field. Every problem is logged; the rest is used.
class QueueAnswerReader {
public:
    static constexpr std::size_t MaximumAnswerBytes = 1024 * 1024;
    static constexpr std::size_t MaximumElementsPerUnit = 50;

    [[nodiscard]] static QueueAnswer Read(std::string_view body, const QueueAnswerOptions& options);

    // "https", or "http" to 127.0.0.1, localhost or [::1].
    [[nodiscard]] static bool IsFetchableFileUrl(std::string_view url);
    // An http or https address of this machine (127.0.0.1, localhost or [::1]).
    [[nodiscard]] static bool IsLoopbackUrl(std::string_view url);
    [[nodiscard]] static bool IsWebUrl(std::string_view url);
};

} // namespace Velmora::CrossPromo::Vuxo
