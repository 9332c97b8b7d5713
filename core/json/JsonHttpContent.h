#pragma once

#include "core/json/Json.h"

#include <string>

namespace Velmora::Serialization::Json {

// An HTTP body holding the compact JSON of an object.
struct JsonHttpContent {
    static constexpr const char* MediaType = "application/json";

    template <typename T>
    explicit JsonHttpContent(const T& value, std::string encoding = "utf-8",
                             const TypeRegistry& types = TypeRegistry::Global())
        : body(Json::SerializeToString(value, false, types)), charset(std::move(encoding)) {}

    std::string body;
    std::string charset;
    // "application/json; charset=utf-8"
    [[nodiscard]] std::string ContentType() const { return std::string(MediaType) + "; charset=" + charset; }
};

} // namespace Velmora::Serialization::Json
