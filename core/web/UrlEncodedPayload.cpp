/*
 * Builds a query string from a parameter map, escaping each key and value so that separators
 * inside them stay plain data.
 */
#include "core/web/UrlEncodedPayload.h"

namespace Velmora::Web {

// Works byte by byte, so a multi-byte character becomes several escapes: bytes C3 A9 give
// "%C3%A9". A space gives "%20", not "+".
std::string EscapeDataString(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // char may be signed; without the cast, C3 would be negative and the shift below would
        // index before `hex`.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0x0F];
        }
    }
    return escaped;
}

std::shared_ptr<UrlEncodedPayload> UrlEncodedPayload::CreateFromDictionary() {
    return std::make_shared<UrlEncodedPayload>();
}

std::shared_ptr<UrlEncodedPayload> UrlEncodedPayload::CreateFromDictionary(const Parameters& parameters) {
    std::string text;
    for (const auto& [key, value] : parameters) {
        // The text is empty only before the first pair, as each pair adds at least a separator and
        // "=". a=1 and b="x y" give "?a=1&b=x%20y".
        text += text.empty() ? '?' : '&';
        // Keys are escaped too: a key holding "&" or "=" would otherwise split into other parameters.
        text += EscapeDataString(key);
        text += '=';
        text += EscapeDataString(value);
    }
    return std::make_shared<UrlEncodedPayload>(std::move(text));
}

const std::string& UrlEncodedPayload::ContentType() const {
    static const std::string type = "application/x-www-form-urlencoded";
    return type;
}

const std::string& UrlEncodedPayload::DefaultMethod() const {
    static const std::string method = "GET";
    return method;
}

} // namespace Velmora::Web
