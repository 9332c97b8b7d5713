/*
 * Turns the body of a queue answer into waterfalls, one per ad unit. Read first turns down
 * oversized, blank, null and unparsable bodies, then passes each unit that was asked for to
 * ReadUnit. There each element goes through the Convert overload for its type, which checks its
 * fields and either builds a WaterfallEntry or drops it through a Dropper. A rejected body gives
 * an empty answer, while a rejected element leaves its neighbours in place.
 */
#include "crosspromo/vuxo/QueueAnswer.h"

#include "core/json/Json.h"
#include "core/logging/Log.h"
#include "crosspromo/vuxo/QueueRecords.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace Velmora::CrossPromo::Vuxo {

namespace {

constexpr const char* Placement = "default";

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The scheme (lower case) and host of an absolute address; empty when it has none.
std::pair<std::string, std::string> SchemeAndHost(std::string_view url) {
    const std::size_t colon = url.find("://");
    // An address starting with `://` has no scheme, and gives the same empty pair as one without
    // the mark.
    if (colon == std::string_view::npos || colon == 0)
        return {};
    const std::string scheme = Lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 3);
    // The path and query go first, so an @ or : in them is not taken for the end of a user part or
    // the start of a port.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    std::string_view host = rest;
    if (!host.empty() && host.front() == '[') {
        // Without a closing bracket find gives npos, and npos + 1 wraps to 0: the host comes out
        // empty and the callers refuse the address.
        host = host.substr(0, host.find(']') + 1);
    } else if (const std::size_t port = host.find(':'); port != std::string_view::npos) {
        host = host.substr(0, port);
    }
    return {scheme, Lower(host)};
}

// Logs why an element goes and returns false, so a check can end with `return drop(...)`. The
// index is the element's zero-based place in the server's list, not among the entries kept.
struct Dropper {
    const char* unit;
    std::size_t index;
    bool operator()(const char* field, const char* reason) const {
        Log::WarningFormat("[vuxo] Dropped {0} element {1}: \"{2}\" {3}.", std::string(unit), index,
                           std::string(field), std::string(reason));
        return false;
    }
};

// A tracking address may be empty; only one that is present has to be http(s). The first failing
// field ends the check, so an element gets one warning.
template <typename Element> bool CommonFieldsUsable(const Element& element, const Dropper& drop) {
    if (element.appId.empty())
        return drop("app_id", "is missing");
    if (!element.impressionUrl.empty() && !QueueAnswerReader::IsWebUrl(element.impressionUrl))
        return drop("impression_url", "is not an http or https address");
    if (!element.clickUrl.empty() && !QueueAnswerReader::IsWebUrl(element.clickUrl))
        return drop("click_url", "is not an http or https address");
    return true;
}

bool FileUsable(const std::string& url, const char* field, const Dropper& drop) {
    if (url.empty())
        return drop(field, "is missing");
    if (!QueueAnswerReader::IsFetchableFileUrl(url))
        return drop(field, "is not an https address");
    return true;
}

// The content address serves twice, as the `video` asset (for a banner's picture too) and as the
// creation id, so two elements with the same file share an id. The host asset is left to the
// caller, since its source differs by unit.
template <typename Element> WaterfallEntry Entry(const Element& element, const std::string& content) {
    WaterfallEntry entry;
    entry.internalId = element.appId;
    entry.targetPlacement = Placement;
    entry.contentAssetsUrl = {{"video", content}};
    entry.impressionUrl = element.impressionUrl;
    entry.clickUrl = element.clickUrl;
    entry.displayName = element.appName;
    entry.creationId = content;
    entry.mediaType = element.mediaType;
    entry.appStoreProductPageId = element.appStoreProductPageId;
    entry.alternativeClickUrl = element.alternativeClickUrl;
    return entry;
}

std::optional<WaterfallEntry> Convert(const BannerQueueResponseElement& element, const QueueAnswerOptions& options,
                                      const Dropper& drop) {
    // Strictly above 700: a width of 700 takes the standard picture, 701 the iPad one. The other
    // picture is not checked, and does not stand in when the chosen one is missing.
    const bool wide = options.supportedBannerWidth > 700;
    const std::string& picture = wide ? element.assets.ipadBannerUrl : element.assets.standardBannerUrl;
    if (!CommonFieldsUsable(element, drop) || !FileUsable(picture, wide ? "assets.ipad" : "assets.standard", drop))
        return std::nullopt;
    WaterfallEntry entry = Entry(element, picture);
    entry.hostAssetUrl = options.bannerHtmlContainer;
    return entry;
}

// Sets no host asset: this unit's elements carry a video and no page.
std::optional<WaterfallEntry> Convert(const EmbeddedSquareQueueResponseElement& element, const QueueAnswerOptions&,
                                      const Dropper& drop) {
    if (!CommonFieldsUsable(element, drop) || !FileUsable(element.assets.videoUrl, "assets.video", drop))
        return std::nullopt;
    return Entry(element, element.assets.videoUrl);
}

// Shared by interstitial and rewarded elements, whose assets have the same two members. Both files
// must pass, since the page becomes the host and the video the content.
template <typename Element>
std::optional<WaterfallEntry> ConvertPaged(const Element& element, const Dropper& drop) {
    if (!CommonFieldsUsable(element, drop) || !FileUsable(element.assets.htmlUrl, "assets.html", drop) ||
        !FileUsable(element.assets.videoUrl, "assets.video", drop))
        return std::nullopt;
    WaterfallEntry entry = Entry(element, element.assets.videoUrl);
    entry.hostAssetUrl = element.assets.htmlUrl;
    return entry;
}

std::optional<WaterfallEntry> Convert(const InterstitialQueueResponseElement& element, const QueueAnswerOptions&,
                                      const Dropper& drop) {
    return ConvertPaged(element, drop);
}
std::optional<WaterfallEntry> Convert(const RewardedQueueResponseElement& element, const QueueAnswerOptions&,
                                      const Dropper& drop) {
    return ConvertPaged(element, drop);
}

// A unit whose elements are all dropped adds no waterfall, just like an empty one.
template <typename Element>
void ReadUnit(QueueAnswer& answer, AdUnit unit, const char* name, const char* plural,
              const std::vector<Element>& elements, const QueueAnswerOptions& options) {
    if (elements.empty()) {
        Log::WarningFormat("[vuxo] Response for {0} was successful, but the queue is empty!", std::string(plural));
        return;
    }
    if (elements.size() > QueueAnswerReader::MaximumElementsPerUnit)
        Log::WarningFormat("[vuxo] Response for {0} has {1} elements; only the first {2} are used.", std::string(plural),
                           elements.size(), QueueAnswerReader::MaximumElementsPerUnit);
    std::vector<WaterfallEntry> entries;
    // The limit counts elements looked at, not entries kept: of 60 elements the first 50 are
    // tried, and if 3 of those are dropped 47 remain.
    const std::size_t count = std::min(elements.size(), QueueAnswerReader::MaximumElementsPerUnit);
    for (std::size_t i = 0; i < count; ++i)
        if (auto entry = Convert(elements[i], options, Dropper{name, i}))
            entries.push_back(std::move(*entry));
    if (!entries.empty())
        answer.waterfalls.emplace_back(unit, std::move(entries));
}

} // namespace

bool QueueAnswerReader::IsWebUrl(std::string_view url) {
    const auto [scheme, host] = SchemeAndHost(url);
    return (scheme == "http" || scheme == "https") && !host.empty();
}

bool QueueAnswerReader::IsFetchableFileUrl(std::string_view url) {
    const auto [scheme, host] = SchemeAndHost(url);
    return (scheme == "https" && !host.empty()) || IsLoopbackUrl(url);
}

bool QueueAnswerReader::IsLoopbackUrl(std::string_view url) {
    const auto [scheme, host] = SchemeAndHost(url);
    return (scheme == "http" || scheme == "https") && (host == "127.0.0.1" || host == "localhost" || host == "[::1]");
}

QueueAnswer QueueAnswerReader::Read(std::string_view body, const QueueAnswerOptions& options) {
    QueueAnswer answer;
    // Tested before parsing, so an oversized body costs no parse; exactly 1,048,576 bytes still
    // passes.
    if (body.size() > MaximumAnswerBytes) {
        Log::ErrorFormat("[vuxo] Queue response of {0} bytes is larger than the {1} accepted; ignored.", body.size(),
                         MaximumAnswerBytes);
        return answer;
    }
    std::shared_ptr<QueueResponse> response;
    // Trimming serves the blank and `null` test only; the parser gets the whole body. For a space,
    // `null` and a line break, first is 1 and the last kept index 4, so the length is 4 + 1 - 1 =
    // 4.
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    const std::string_view trimmed =
        first == std::string_view::npos ? std::string_view() : body.substr(first, body.find_last_not_of(" \t\r\n") + 1 - first);
    if (trimmed.empty() || trimmed == "null") {
        Log::Warning("[vuxo] Queue response was successful, but the response body is null!");
        return answer;
    }
    try {
        response = Serialization::Json::Json::DeserializeFromString<QueueResponse>(body);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[vuxo] Exception during communication with server.\n{0}", std::string(error.what()));
        return answer;
    }
    if (!response) {
        Log::Warning("[vuxo] Queue response was successful, but the response body is null!");
        return answer;
    }
    // A mismatch is only logged; the elements are still used.
    if (response->app != options.appId)
        Log::WarningFormat("[vuxo] Queue response has a different app id than queried!. Queried: `{0}` Got: `{1}`",
                           options.appId, response->app);
    if (!response->adUnits) {
        Log::Error("[vuxo] Exception during communication with server.\nThe answer has no \"ad_units\".");
        return answer;
    }
    const QueueAdUnits& units = *response->adUnits;
    if (options.queryForBanners)
        ReadUnit(answer, AdUnit::Banner, "banner", "banners", units.banner, options);
    if (options.queryForEmbeddedSquare)
        ReadUnit(answer, AdUnit::EmbeddedSquare, "video", "embedded squares", units.video, options);
    if (options.queryForInterstitials)
        ReadUnit(answer, AdUnit::Interstitial, "interstitial", "interstitials", units.interstitial, options);
    if (options.queryForRewarded)
        ReadUnit(answer, AdUnit::Rewarded, "rewarded", "rewarded", units.rewarded, options);
    return answer;
}

} // namespace Velmora::CrossPromo::Vuxo
