/*
 * Checks the two ways a store node gets its settings: an import from a property list into a node
 * that already has values, and a read from a JSON document. In the import, the supporting text and
 * some list entries name keys, and each key is looked up in the same list to get the store id.
 * Product and group lists are turned into short texts, so one comparison covers contents and
 * order. A last test covers the product id selector.
 */
#include "purchases/PurchasesTypes.h"
#include "purchases/configuration/ProductIdSelectorAttribute.h"
#include "purchases/google/GooglePlayStoreConfigNode.h"
#include "tests/support/ConfigDocument.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Velmora::InAppPurchases::ProductType;
using Velmora::InAppPurchases::Android::GooglePlayStore::Configuration::GooglePlayStoreConfigNode;
using Velmora::InAppPurchases::Configuration::ProductDefinition;

// The Android property list; the iOS one must never be read for this store.
struct PropertyList final : Velmora::Config::IKqsdkConfigurationImporter {
    // The transparent comparator lets the functions below search with a string_view without
    // building a string.
    std::map<std::string, std::string, std::less<>> android;
    [[nodiscard]] bool ContainsKeyAndroid(std::string_view key) const override { return android.contains(key); }
    // A missing key and an empty value both give an empty string; only ContainsKeyAndroid tells
    // them apart.
    [[nodiscard]] std::string GetValueAndroid(std::string_view key) const override {
        const auto found = android.find(key);
        return found != android.end() ? found->second : std::string();
    }
    [[nodiscard]] std::string GetValueIos(std::string_view) const override {
        // Records the failure and carries on, since a fatal assertion is not possible in a
        // function that returns a value.
        ADD_FAILURE() << "iOS list read";
        return {};
    }
};

// Writes the type as a number: 1 is consumable, 2 non-consumable and 3 subscription. Each entry
// ends with a space, which the expected texts include.
std::string Describe(const std::vector<ProductDefinition>& products) {
    std::string text;
    for (const auto& p : products)
        text += p.productId + "=" + p.storeProductId + ":" + std::to_string(static_cast<int>(p.productType)) + " ";
    return text;
}

// The comma follows every id, so a group with one empty id reads "[,]" and a group without ids
// "[]".
std::string Describe(const std::vector<Velmora::InAppPurchases::Configuration::SubscriptionGroupDefinition>& groups) {
    std::string text;
    for (const auto& g : groups) {
        text += "[";
        for (const auto& id : g.productIds)
            text += id + ",";
        text += "]";
    }
    return text;
}

// Found products or groups replace the configured list as a whole; if none are found, that list
// stays.
TEST(PurchaseConfigurationImport, MapsThePropertyListToProductsAndSwitches) {
    struct Case {
        const char* name;
        std::string supporting;
        std::map<std::string, std::string, std::less<>> list;
        std::string products; // "" keeps the configured one ("kept=k:1 ")
        std::string groups;   // "" keeps the configured one
        bool localStorage;
        bool autoRestore;
    };
    // "a,b;c;" splits at ';' into "a,b", "c" and an empty text, which gives [a,b,][c,][,], and the
    // second key adds [d,]. Of these ids only a and c are keys in the list, so only they become
    // products, while b and d remain in their groups. "absent" is dropped for the same reason.
    // When coins appears again as a subscription, its type changes from 1 to 3 but it stays first.
    const Case cases[] = {
        {"nothing found keeps the catalogue", "", {}, "kept=k:1 ", "[kept,]", true, true},
        {"consumables from the named keys, trimmed, blanks dropped", " coins , ,gems,absent",
         {{"coins", "s.coins"}, {"gems", "s.gems"}}, "coins=s.coins:1 gems=s.gems:1 ", "[kept,]", true, true},
        {"a missing non-consumable key adds nothing, the others still come", "",
         {{"NonconsumableIaps", "noads;gone;;vip"}, {"noads", "s.noads"}, {"vip", "s.vip"}},
         "noads=s.noads:2 vip=s.vip:2 ", "[kept,]", true, true},
        {"a consumable listed again as subscription keeps its place", "coins,gems",
         {{"coins", "s.coins"}, {"gems", "s.gems"}, {"SubscriptionIaps", "coins"}}, "coins=s.coins:3 gems=s.gems:1 ",
         "[kept,]", true, true},
        {"groups: every key joins, present keys become subscriptions; trailing ';' gives an empty id", "",
         {{"Subscriptions", "a,b;c;"}, {"SubscriptionGroups", "d"}, {"a", "s.a"}, {"c", "s.c"}},
         "a=s.a:3 c=s.c:3 ", "[a,b,][c,][,][d,]", true, true},
        {"TRUE switches local storage and automatic restore off", "",
         {{"PM_DISABLE_SUBS_LOCAL_STORAGE", "TRUE"}, {"PM_FORCE_MANUAL_IAP_RESTORE", "True"}}, "kept=k:1 ", "[kept,]",
         false, false},
        {"yes is not true", "", {{"PM_DISABLE_SUBS_LOCAL_STORAGE", "yes"}, {"PM_FORCE_MANUAL_IAP_RESTORE", ""}},
         "kept=k:1 ", "[kept,]", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each row, because an import builds on what the node already holds.
        GooglePlayStoreConfigNode node;
        // No row's list mentions this id, so its presence afterwards shows that the old list was
        // kept.
        node.products = {{"kept", "k", ProductType::Consumable}};
        node.subscriptionGroups = {{{"kept"}}};
        // Set by hand so that a false afterwards can only come from the import.
        node.enableAutomaticPurchaseRestoration = true;
        node.plistImportSupportingData = c.supporting;
        PropertyList list;
        list.android = c.list;
        // True even for an empty list, so the return value does not say that anything was found.
        EXPECT_TRUE(node.ImportConfigurationFromKqsdk(list));
        EXPECT_EQ(Describe(node.products), c.products);
        EXPECT_EQ(Describe(node.subscriptionGroups), c.groups);
        // The key says disable and the field says enable, so "TRUE" gives false. Upper and lower
        // case do not matter, and any other text, such as "yes", changes nothing.
        EXPECT_EQ(node.enableLocalSubscriptionStorage, c.localStorage);
        EXPECT_EQ(node.enableAutomaticPurchaseRestoration, c.autoRestore);
    }
}

TEST(PurchaseConfigurationDocument, ReadsTheNodeOrItsDefaults) {
    // The registry is global, so the types stay registered after this test; it comes before the
    // first document is read.
    Velmora::InAppPurchases::RegisterPurchasesTypes(Velmora::TypeRegistry::Global());
    {
        // A document without the node still gives an object filled with defaults, not null.
        Testing::ConfigDocument document(R"({"other": {}})");
        const auto node = document.Config().GetDeserializedPropertyTree<GooglePlayStoreConfigNode>("iapsAndroidGooglePlayStore");
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->products.empty());
        EXPECT_TRUE(node->enableLocalSubscriptionStorage);
        EXPECT_TRUE(node->shouldFinalizePurchasesAutomatically);
        EXPECT_TRUE(node->enableAutomaticPurchaseRestoration);
        EXPECT_EQ(node->Key(), "iapsAndroidGooglePlayStore");
    }
    // Two values are left out on purpose: the type of the second product, which becomes
    // consumable, and the local storage switch, which stays on.
    Testing::ConfigDocument document(R"({"iapsAndroidGooglePlayStore": {
        "products": [{"productId": "no_ads", "storeProductId": "com.rovanto.noads", "productType": 2},
                     {"productId": "coins", "storeProductId": "com.rovanto.coins"}],
        "subscriptionGroups": [{"productIds": ["a", "b"]}],
        "shouldFinalizePurchasesAutomatically": false,
        "enableAutomaticPurchaseRestoration": false}})");
    const auto node = document.Config().GetDeserializedPropertyTree<GooglePlayStoreConfigNode>("iapsAndroidGooglePlayStore");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Describe(node->products), "no_ads=com.rovanto.noads:2 coins=com.rovanto.coins:1 ");
    EXPECT_EQ(Describe(node->subscriptionGroups), "[a,b,]");
    EXPECT_FALSE(node->shouldFinalizePurchasesAutomatically);
    EXPECT_FALSE(node->enableAutomaticPurchaseRestoration);
    EXPECT_TRUE(node->enableLocalSubscriptionStorage);
    // Compares pointers: a second read returns the same object, so a change made through one is
    // visible through the other.
    EXPECT_EQ(node, document.Config().GetDeserializedPropertyTree<GooglePlayStoreConfigNode>("iapsAndroidGooglePlayStore"));
}

TEST(ProductIdSelector, IsASelectorWithAnEmptyList) {
    Velmora::InAppPurchases::Configuration::ProductIdSelectorAttribute selector(ProductType::Subscription);
    // Going through the base shows that code knowing only the general selector can ask for the
    // elements.
    const Velmora::SelectorAttribute& base = selector;
    EXPECT_TRUE(base.Elements().empty());
    EXPECT_EQ(selector.Type, ProductType::Subscription);
    // The type given at construction is only a starting value and can be replaced later.
    selector.Type = ProductType::NonConsumable;
    EXPECT_EQ(selector.Type, ProductType::NonConsumable);
}

} // namespace
