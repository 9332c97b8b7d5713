#pragma once

#include "core/json/Json.h"
#include "core/web/IWebRequestPayload.h"

#include <memory>
#include <string>

namespace Velmora::Web {

// The compact JSON of an object, posted as the body of a request.
class JsonPayload final : public IWebRequestPayload {
public:
    explicit JsonPayload(std::string json) : payload_(std::move(json)) {}

    // T must be registered with `types`.
    template <typename T>
    [[nodiscard]] static std::shared_ptr<JsonPayload>
    CreatePostFromObject(const T& value, const TypeRegistry& types = TypeRegistry::Global()) {
        return std::make_shared<JsonPayload>(
            Serialization::Json::Json::SerializeToString(value, false, types));
    }

    [[nodiscard]] const std::string& Payload() const override { return payload_; }
    [[nodiscard]] const std::string& ContentType() const override;
    [[nodiscard]] const std::string& DefaultMethod() const override;
    [[nodiscard]] bool AttachToUri() const override { return false; }
    // The payload's UTF-8 bytes.
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> BinaryData() const override {
        return std::span(reinterpret_cast<const std::uint8_t*>(payload_.data()), payload_.size());
    }

private:
    std::string payload_;
};

} // namespace Velmora::Web
