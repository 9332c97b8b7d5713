/*
 * Checks that the simulated store's purchases survive being written to JSON and parsed again, and
 * that damaged input is refused with a reason.
 */
#include "plugins/inapppurchases/SimulatedInAppPurchases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace NativePlugins {
namespace {

TEST(SimulatedStoreFile, ReadsWhatItWritesAndRefusesDamage) {
    SimulatedStoreFile file;
    // The two purchases differ in state and in both flags, so a field that is lost or swapped on
    // the way shows up below.
    file.purchases.push_back({"t.1", "no_ads", "GPA.SIM-1", 1767225600000, "owned", true, "", false});
    file.purchases.push_back({"t.2", "coins", "", 0, "pending", false, "failure", true});
    const auto again = SimulatedStoreFile::Parse(file.ToJson());
    ASSERT_TRUE(again);
    ASSERT_EQ(again->purchases.size(), 2U);
    EXPECT_EQ(again->purchases[0].purchaseTime, 1767225600000);
    EXPECT_TRUE(again->purchases[0].acknowledged);
    EXPECT_EQ(again->purchases[1].then, "failure");
    EXPECT_TRUE(again->purchases[1].undelivered);
    // An object without purchases is a valid file.
    EXPECT_TRUE(SimulatedStoreFile::Parse("{}"));

    // In order: wrong types at three levels, a missing token, an unknown state, a control
    // character and then a non-ASCII letter in the token, an unknown follow-up, and a text cut
    // short.
    const char* damaged[] = {
        "[1, 2]",
        R"({"purchases": 3})",
        R"({"purchases": [3]})",
        R"({"purchases": [{"productId": "x", "state": "owned"}]})",
        R"({"purchases": [{"purchaseToken": "t", "productId": "x", "state": "lost"}]})",
        "{\"purchases\": [{\"purchaseToken\": \"t\\u0001\", \"productId\": \"x\", \"state\": \"owned\"}]}",
        "{\"purchases\": [{\"purchaseToken\": \"t\xC3\xA9\", \"productId\": \"x\", \"state\": \"owned\"}]}",
        R"({"purchases": [{"purchaseToken": "t", "productId": "x", "state": "pending", "then": "later"}]})",
        "{\"purchases\": [",
    };
    for (const char* text : damaged) {
        std::string why;
        EXPECT_FALSE(SimulatedStoreFile::Parse(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
    // The fuzzer's find: raw bytes in a token that the written form does not give back.
    std::ifstream seed(std::string(ROVANTO_FIXTURES_DIR) +
                           "/../../fuzz/corpus/store_purchase_json_fuzz/store-damaged-token",
                       std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(seed), {}};
    // A seed file that cannot be opened would read as no bytes, and the refusal below would then
    // prove nothing about the seed.
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(SimulatedStoreFile::Parse(bytes));
}

} // namespace
} // namespace NativePlugins
