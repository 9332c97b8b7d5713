#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Velmora::Web {

// What a WebRequest sends: either text attached to the address (a query) or a body.
class IWebRequestPayload {
public:
    virtual ~IWebRequestPayload() = default;

    [[nodiscard]] virtual const std::string& Payload() const = 0;
    [[nodiscard]] virtual const std::string& ContentType() const = 0;
    [[nodiscard]] virtual const std::string& DefaultMethod() const = 0;
    // True when Payload is appended to the address instead of being sent as the body.
    [[nodiscard]] virtual bool AttachToUri() const = 0;
    // The body, or none; it lives as long as the payload.
    [[nodiscard]] virtual std::optional<std::span<const std::uint8_t>> BinaryData() const = 0;
};

} // namespace Velmora::Web
