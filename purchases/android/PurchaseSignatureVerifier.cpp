/*
 * Decides whether a purchase report is backed by the store's signature. The constructor decodes
 * the public key once; `Verify` then checks the signature over the raw text, and after that
 * compares the signed token and product id with the reported ones.
 */
#include "purchases/android/PurchaseSignatureVerifier.h"

#include "core/json/JsonParser.h"
#include "core/serialization/Base64.h"
#include "runtime/crypto/RsaSignature.h"

#include <exception>

namespace Velmora::InAppPurchases::Android {

namespace {

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string TopLevelText(const PropertyTree& tree, std::string_view key) {
    if (key.find('/') != std::string_view::npos || !tree.ContainsPropertyKey(key))
        return {};
    const auto cell = tree.GetProperty(key);
    return cell != nullptr ? cell->Value() : std::string();
}

} // namespace

PurchaseSignatureVerifier::PurchaseSignatureVerifier(std::string_view publicKeyBase64) {
    if (publicKeyBase64.empty())
        return;
    // Set before decoding, so a key that does not decode still counts as given; `key_` stays empty
    // and `Verify` answers BadSignature.
    keyGiven_ = true;
    if (auto decoded = Serialization::Base64::Decode(publicKeyBase64))
        key_ = std::move(*decoded);
}

PurchaseSignatureVerifier::Result PurchaseSignatureVerifier::Verify(std::string_view originalJson,
                                                                    std::string_view signatureBase64,
                                                                    std::string_view purchaseToken,
                                                                    std::string_view storeProductId) const {
    if (!HasKey())
        return Result::NoKey;
    const auto signature = Serialization::Base64::Decode(signatureBase64);
    // The order matters: `signature` is dereferenced only after it is known to hold a value.
    if (key_.empty() || !signature || !Runtime::VerifyRsaSha1Signature(key_, Bytes(originalJson), *signature))
        return Result::BadSignature;
    try {
        const auto tree = Serialization::Json::JsonParser::ParseJsonToPropertyTree(originalJson);
        // The signature covers only the text, so the separately passed values must agree with it:
        // text signed for product "a" but reported as "b" is a Mismatch.
        if (tree == nullptr || TopLevelText(*tree, "purchaseToken") != purchaseToken ||
            TopLevelText(*tree, "productId") != storeProductId)
            return Result::Mismatch;
    } catch (const std::exception&) {
        // Signed text that makes the parser throw cannot confirm the token or product, so it
        // counts as a mismatch.
        return Result::Mismatch;
    }
    return Result::Verified;
}

} // namespace Velmora::InAppPurchases::Android
