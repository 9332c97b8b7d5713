#pragma once

#include "core/tree/OrderedMap.h"
#include "core/web/IWebRequestPayload.h"

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::Web {

// RFC 3986 percent-encoding of UTF-8 text: everything but letters, digits and "-._~" becomes %XX.
[[nodiscard]] std::string EscapeDataString(std::string_view text);

// Parameters sent in the address: "?key=value&key=value", for GET requests.
class UrlEncodedPayload final : public IWebRequestPayload {
public:
    using Parameters = OrderedMap<std::string>;

    UrlEncodedPayload() = default;
    explicit UrlEncodedPayload(std::string payload) : payload_(std::move(payload)) {}

    // "?" before the first parameter and "&" before each further one, in the map's order, keys
    // and values escaped. No parameters give an empty payload.
    [[nodiscard]] static std::shared_ptr<UrlEncodedPayload> CreateFromDictionary();
    [[nodiscard]] static std::shared_ptr<UrlEncodedPayload>
    CreateFromDictionary(const Parameters& parameters);

    [[nodiscard]] const std::string& Payload() const override { return payload_; }
    void SetPayload(std::string payload) { payload_ = std::move(payload); }
    [[nodiscard]] const std::string& ContentType() const override;
    [[nodiscard]] const std::string& DefaultMethod() const override;
    [[nodiscard]] bool AttachToUri() const override { return true; }
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> BinaryData() const override {
        return std::nullopt;
    }

private:
    std::string payload_;
};

} // namespace Velmora::Web
