#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::InAppPurchases::Android {

// Checks that a purchase report comes from the store: its raw purchase text must carry the
// store's RSA signature (PKCS#1 v1.5, SHA-1) under the application's public key (Base64 of the
// X.509 key, as the store console gives it), and the signed text must name the purchase's own
// token and store product id. Without a key nothing can be checked, and every report passes.
class PurchaseSignatureVerifier {
public:
    enum class Result { Verified, NoKey, BadSignature, Mismatch };

    explicit PurchaseSignatureVerifier(std::string_view publicKeyBase64);

    [[nodiscard]] bool HasKey() const { return !key_.empty() || keyGiven_; }
    [[nodiscard]] Result Verify(std::string_view originalJson, std::string_view signatureBase64,
                                std::string_view purchaseToken, std::string_view storeProductId) const;
    // Passes: verified, or no key to check with.
    [[nodiscard]] bool Accepts(Result result) const { return result == Result::Verified || result == Result::NoKey; }

private:
    std::vector<std::uint8_t> key_;
    // A key was configured but does not decode: it verifies nothing.
    bool keyGiven_ = false;
};

} // namespace Velmora::InAppPurchases::Android
