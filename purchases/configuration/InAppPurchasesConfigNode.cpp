/*
 * Reads an earlier SDK's property list through PlistContainsKey and GetPlistValue, which the
 * derived store node supplies, so the parsing here stays the same for each store. Products and
 * groups are gathered in local containers first. The node's own fields are replaced only at the
 * end, and only by what was found. The import reports success even when the list held nothing of
 * use.
 */
#include "purchases/configuration/InAppPurchasesConfigNode.h"

#include "core/tree/OrderedMap.h"

#include <algorithm>
#include <cctype>

namespace Velmora::InAppPurchases::Configuration {

namespace {

// Cuts white space at both ends and keeps it inside: " a b " has first 1 and last 3, so three
// characters remain. Text of white space alone must return early, since substr throws when it
// starts at npos.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1));
}

} // namespace

bool InAppPurchasesConfigNode::PlistFlag(const Config::IKqsdkConfigurationImporter& importer, std::string_view key,
                                         bool& value) const {
    if (!PlistContainsKey(importer, key))
        return false;
    auto text = GetPlistValue(importer, key);
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    value = text == "true";
    return true;
}

bool InAppPurchasesConfigNode::ImportConfigurationFromKqsdk(const Config::IKqsdkConfigurationImporter& importer) {
    // A later definition of an id replaces the earlier one in its place.
    OrderedMap<ProductDefinition> found;
    const auto add = [&](const std::string& key, ProductType type) {
        ProductDefinition definition{key, GetPlistValue(importer, key), type};
        if (auto* known = found.Find(key))
            *known = std::move(definition);
        else
            found.Add(key, std::move(definition));
    };
    if (!plistImportSupportingData.empty())
        for (const auto& piece : SplitAll(plistImportSupportingData, ','))
            if (const auto key = Trim(piece); !key.empty() && PlistContainsKey(importer, key))
                add(key, ProductType::Consumable);
    const std::pair<std::string_view, ProductType> lists[] = {{"NonconsumableIaps", ProductType::NonConsumable},
                                                              {"SubscriptionIaps", ProductType::Subscription}};
    // These lists run after the consumables, so a key named in both ends up with the later type
    // but keeps its first position.
    for (const auto& [listKey, type] : lists)
        if (PlistContainsKey(importer, listKey))
            for (const auto& key : SplitAll(GetPlistValue(importer, listKey), ';'))
                if (PlistContainsKey(importer, key))
                    add(key, type);
    std::vector<SubscriptionGroupDefinition> groups;
    for (const std::string_view groupsKey : {"Subscriptions", "SubscriptionGroups"}) {
        if (!PlistContainsKey(importer, groupsKey))
            continue;
        for (const auto& groupText : SplitAll(GetPlistValue(importer, groupsKey), ';')) {
            SubscriptionGroupDefinition group;
            for (const auto& key : SplitAll(groupText, ',')) {
                // The group keeps the id even when the property list has no entry for it; only ids
                // with an entry also become products.
                group.productIds.push_back(key);
                if (PlistContainsKey(importer, key))
                    add(key, ProductType::Subscription);
            }
            if (!group.productIds.empty())
                groups.push_back(std::move(group));
        }
    }
    if (!found.Empty()) {
        products.clear();
        for (const auto& [key, definition] : found)
            products.push_back(definition);
    }
    if (!groups.empty())
        subscriptionGroups = std::move(groups);
    // The key says "disable" while the field says "enable", hence the negation. A missing key
    // leaves the configured switch alone.
    if (bool disabled = false; PlistFlag(importer, "PM_DISABLE_SUBS_LOCAL_STORAGE", disabled))
        enableLocalSubscriptionStorage = !disabled;
    return true;
}

} // namespace Velmora::InAppPurchases::Configuration
