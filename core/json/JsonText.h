#pragma once

#include <string>
#include <string_view>

namespace Velmora::Serialization::Json {

// The text between double quotes, not escaped.
[[nodiscard]] std::string Enquote(std::string_view text);
// JSON string escapes: \" \\ \b \t \n \f \r, and \uXXXX (lower-case hex) for the other control
// characters and the invisible or line-breaking code points that must not appear raw in stored
// text. The solidus is left alone.
[[nodiscard]] std::string Escape(std::string_view text);
void AppendEscaped(std::string& out, std::string_view text);
// True when escaping surely leaves the text as it is: it has no control character, quote,
// backslash, DEL or byte of a multi-byte character.
[[nodiscard]] bool IsPlainJsonText(std::string_view text);
// The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
[[nodiscard]] bool IsValidJsonNumber(std::string_view text);
// Compact text laid out with one member or element per line, tabs per depth, ": " after keys.
[[nodiscard]] std::string PrettyPrintJson(std::string_view json);

} // namespace Velmora::Serialization::Json
