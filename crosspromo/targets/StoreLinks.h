#pragma once

#include "core/config/ConfigNode.h"

#include <optional>
#include <string>
#include <string_view>

namespace Velmora::CrossPromo {

// Where a click may lead: the store's web host whose pages open the store app, and the web page
// of an app in the store, which "market://details?…" addresses are turned into before they are
// opened (the opener takes web addresses only).
class StoreLinksConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "CrossPromo.StoreLinks";
    static constexpr const char* DefaultNodeFileName = "Store Links Config Node";

    std::string storeWebHost = "play.google.com";
    std::string storeDetailsPageUrl = "https://play.google.com/store/apps/details";

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

// Click addresses come from the server and from its redirects: only web addresses and store
// pages are opened, anything else is declined.
class StoreLinks {
public:
    StoreLinks() = default;
    explicit StoreLinks(const StoreLinksConfigNode& node)
        : storeWebHost_(node.storeWebHost), storeDetailsPageUrl_(node.storeDetailsPageUrl) {}
    // The node of the loaded configuration, or its defaults.
    [[nodiscard]] static StoreLinks FromConfiguration();

    // A target on the store's web host (matched exactly) becomes "market://details" with the
    // target's query; other web addresses stay as they are; anything else gives none.
    [[nodiscard]] std::optional<std::string> StoreAppAddress(std::string_view target) const;
    // What to open for an address: a "market://details?…" address as the store's web page with
    // that query, a web address as it is; none for anything else.
    [[nodiscard]] std::optional<std::string> AddressToOpen(std::string_view address) const;
    // Opens `AddressToOpen(address)` through the runtime's opener; false (with a warning naming
    // the address) when it is declined or the opener refuses it.
    bool Open(std::string_view address) const;

private:
    std::string storeWebHost_ = "play.google.com";
    std::string storeDetailsPageUrl_ = "https://play.google.com/store/apps/details";
};

} // namespace Velmora::CrossPromo
