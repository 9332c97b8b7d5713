/*
 * Checks that a receipt is accepted when its signature fits the key and its token and product fit
 * the purchase, or when there is no key at all. Keys come from fixture files, and the receipt is
 * signed here with the private one. The table then mostly changes one input at a time and expects
 * a result that tells a wrong signature from wrong contents.
 */
#include "core/serialization/Base64.h"
#include "purchases/android/PurchaseSignatureVerifier.h"
#include "runtime/crypto/RsaSignature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using Velmora::InAppPurchases::Android::PurchaseSignatureVerifier;
using Result = PurchaseSignatureVerifier::Result;

// Opened as binary so that the key bytes arrive unchanged. A file that cannot be opened gives an
// empty string, so the failure shows up later, in whatever uses the key.
std::string Fixture(const char* name) {
    std::ifstream file(std::string(ROVANTO_FIXTURES_DIR) + "/purchases/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string Base64(const std::string& bytes) {
    return Velmora::Serialization::Base64::Encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Signs the exact bytes of the text and returns Base64, the form in which Verify takes a
// signature.
std::string Sign(const std::string& text) {
    const auto signature = Runtime::SignRsaSha1(Fixture("store-test-key.pem"),
                                                {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return Velmora::Serialization::Base64::Encode(*signature);
}

TEST(PurchaseSignatureVerifier, AcceptsOnlyWhatTheStoreSignedForThisPurchase) {
    const PurchaseSignatureVerifier verifier(Base64(Fixture("store-test-key.pub.der")));
    const PurchaseSignatureVerifier otherKey(Base64(Fixture("other-key.pub.der")));
    // Not the same as no key: HasKey is true for this text, but no signature can pass.
    const PurchaseSignatureVerifier brokenKey("not base64!");
    const PurchaseSignatureVerifier noKey("");
    const std::string receipt = R"({"orderId":"o1","productId":"com.rovanto.noads","purchaseToken":"tok","acknowledged":false})";
    const auto signature = Sign(receipt);

    struct Case {
        const char* name;
        // A reference, so the verifiers above must outlive the table.
        const PurchaseSignatureVerifier& verifier;
        std::string json, signature, token, product;
        Result result;
    };
    // The added space leaves the JSON equally valid, so only the signed bytes differ. The "[1]"
    // and broken rows carry real signatures and fail on their contents instead. The broken row
    // also passes an empty token and product, so that fields missing from the text cannot count as
    // a match.
    const Case cases[] = {
        {"signed and matching", verifier, receipt, signature, "tok", "com.rovanto.noads", Result::Verified},
        {"another purchase's token", verifier, receipt, signature, "tok2", "com.rovanto.noads", Result::Mismatch},
        {"another product", verifier, receipt, signature, "tok", "com.rovanto.car", Result::Mismatch},
        {"text changed after signing", verifier, receipt + " ", signature, "tok", "com.rovanto.noads", Result::BadSignature},
        {"no signature", verifier, receipt, "", "tok", "com.rovanto.noads", Result::BadSignature},
        {"signature not Base64", verifier, receipt, "@@", "tok", "com.rovanto.noads", Result::BadSignature},
        {"signed by someone else", otherKey, receipt, signature, "tok", "com.rovanto.noads", Result::BadSignature},
        {"a key that does not decode checks nothing", brokenKey, receipt, signature, "tok", "com.rovanto.noads",
         Result::BadSignature},
        {"signed text that is no JSON object", verifier, "[1]", Sign("[1]"), "tok", "com.rovanto.noads", Result::Mismatch},
        {"signed broken JSON", verifier, "{\"productId\":", Sign("{\"productId\":"), "", "", Result::Mismatch},
        {"no key: nothing to check", noKey, receipt, "", "tok", "x", Result::NoKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = c.verifier.Verify(c.json, c.signature, c.token, c.product);
        EXPECT_EQ(result, c.result);
        // NoKey is accepted too: without a key, purchases go through unchecked.
        EXPECT_EQ(c.verifier.Accepts(result), c.result == Result::Verified || c.result == Result::NoKey);
    }
    EXPECT_TRUE(brokenKey.HasKey());
    EXPECT_FALSE(noKey.HasKey());
}

} // namespace
