/*
 * Checks and makes RSA signatures over SHA-1 through OpenSSL's EVP interface. Both functions parse
 * the key, refuse one that is not RSA, tie it to a digest context and process the data in one
 * call. The OpenSSL objects sit in unique_ptrs with matching deleters, so every early return frees
 * them.
 */
#include "runtime/crypto/RsaSignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace Runtime {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

} // namespace

bool VerifyRsaSha1Signature(std::span<const std::uint8_t> publicKeyDer, std::span<const std::uint8_t> data,
                            std::span<const std::uint8_t> signature) {
    // d2i_PUBKEY moves the pointer it is given past what it read, so it gets a local one.
    const unsigned char* cursor = publicKeyDer.data();
    Key key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(publicKeyDer.size())));
    if (key == nullptr || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA || signature.empty())
        return false;
    Context context(EVP_MD_CTX_new());
    // No padding is set, so the EVP default for RSA keys applies, which is PKCS#1 v1.5.
    if (context == nullptr || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1)
        return false;
    // A mismatch gives 0 and an error may give a negative value, so only exactly 1 may count as
    // valid.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

std::optional<std::vector<std::uint8_t>> SignRsaSha1(std::string_view privateKeyPem, std::span<const std::uint8_t> data) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())));
    if (bio == nullptr)
        return std::nullopt;
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (key == nullptr || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return std::nullopt;
    Context context(EVP_MD_CTX_new());
    std::size_t size = 0;
    // The signing call without a buffer only reports the size needed, 256 bytes for a 2048-bit
    // key.
    if (context == nullptr || EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size, data.data(), data.size()) != 1)
        return std::nullopt;
    std::vector<std::uint8_t> signature(size);
    if (EVP_DigestSign(context.get(), signature.data(), &size, data.data(), data.size()) != 1)
        return std::nullopt;
    // The second call stores the length really written, which may be below the reported maximum.
    signature.resize(size);
    return signature;
}

} // namespace Runtime
