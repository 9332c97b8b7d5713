/*
 * Decides which click addresses may be opened and hands the accepted ones to the runtime's opener.
 * One parse of absolute http(s) addresses underlies both directions: StoreAppAddress turns a store
 * web page into its market form, and AddressToOpen turns that form back into the configured web
 * page. StoreAppAddress asks AddressToOpen whether its result can be opened, and Open runs the
 * same test again, so it takes either form.
 */
#include "crosspromo/targets/StoreLinks.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/logging/Log.h"
#include "runtime/platform/UrlOpener.h"

#include <algorithm>
#include <cctype>

namespace Velmora::CrossPromo {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The unsigned char parameter keeps bytes from 0x80 up from turning negative and counting as
// controls.
bool HasControlOrSpace(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

struct WebAddress {
    std::string host;  // lower case, without port or user
    std::string query; // from "?" to before "#", or empty
};

// An absolute http(s) address with a host; none for anything else.
std::optional<WebAddress> ParseWeb(std::string_view url) {
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || HasControlOrSpace(url))
        return std::nullopt;
    const std::string scheme = Lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    // Cutting at the last @ drops the user part: `a@b@host:80` gives `host` once the port goes
    // too.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view host = authority;
    // A bracketed IPv6 host holds colons itself, so it is cut at its bracket: `[::1]:80` gives
    // `[::1]`.
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = host.substr(0, close + 1);
    } else if (const std::size_t port = host.find(':'); port != std::string_view::npos) {
        host = host.substr(0, port);
    }
    if (host.empty())
        return std::nullopt;
    WebAddress address{Lower(host), {}};
    // Whichever of ? and # comes first decides: `/p?id=1#a` has the query `?id=1`, while in
    // `/p#a?b` the ? belongs to the fragment and there is none.
    if (const std::size_t mark = url.find_first_of("?#", colon + 3); mark != std::string_view::npos && url[mark] == '?') {
        const std::string_view query = url.substr(mark);
        address.query = std::string(query.substr(0, query.find('#')));
    }
    return address;
}

constexpr std::string_view MarketDetails = "market://details";

} // namespace

StoreLinks StoreLinks::FromConfiguration() {
    const auto config = Core::Config() ? Core::Config() : Config::ConfigTools::LoadConfig();
    const auto node = config ? config->GetDeserializedPropertyTree<StoreLinksConfigNode>(StoreLinksConfigNode::ConfigKey)
                             : nullptr;
    return node ? StoreLinks(*node) : StoreLinks();
}

std::optional<std::string> StoreLinks::StoreAppAddress(std::string_view target) const {
    const auto web = ParseWeb(target);
    if (!web)
        return std::nullopt;
    if (!storeWebHost_.empty() && web->host == Lower(storeWebHost_)) {
        // A store page without an application's query stays a web page: its store form could not
        // be opened.
        std::string market = std::string(MarketDetails) + web->query;
        if (AddressToOpen(market))
            return market;
    }
    return std::string(target);
}

std::optional<std::string> StoreLinks::AddressToOpen(std::string_view address) const {
    if (Lower(address.substr(0, MarketDetails.size())) == MarketDetails) {
        // Can't throw: the prefix matched in full, so the address is at least that long.
        const std::string_view query = address.substr(MarketDetails.size());
        // Needs a ? and at least one character after it, since the query is appended to the page's
        // address as it stands.
        if (query.size() < 2 || query.front() != '?' || HasControlOrSpace(query) || query.find('#') != std::string_view::npos)
            return std::nullopt;
        return storeDetailsPageUrl_ + std::string(query);
    }
    if (!ParseWeb(address))
        return std::nullopt;
    return std::string(address);
}

bool StoreLinks::Open(std::string_view address) const {
    const auto text = AddressToOpen(address);
    if (!text) {
        Log::WarningFormat("[cp] Declined to open `{0}`: not a web or store address.", std::string(address.substr(0, 200)));
        return false;
    }
    if (const auto opened = Runtime::UrlOpener::Current().Open(*text); !opened) {
        Log::WarningFormat("[cp] Could not open `{0}`: {1}", *text, opened.message);
        return false;
    }
    return true;
}

} // namespace Velmora::CrossPromo
