#pragma once

#include "core/json/JsonObjectType.h"
#include "core/reflection/TypeInfo.h"
#include "core/time/DateTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Serialization::Json {

// Scalar text forms of the JSON format, in the invariant culture: the writer's forms and the
// lenient conversions of the reader.

// General format with at most 7 (float) or 15 (double) significant digits: 0.1, 1.234568E+08.
[[nodiscard]] std::string FormatSingle(float value);
[[nodiscard]] std::string FormatDouble(double value);
// Sortable date-time without fraction or zone: 2021-05-06T07:08:09.
[[nodiscard]] std::string FormatDateTime(DateTime value);
// Constant time-span form: [-][d.]hh:mm:ss[.fffffff].
[[nodiscard]] std::string FormatTimeSpan(TimeSpan value);
// An enumeration value by member name: a flags combination as "A, B"; the number when no name fits.
[[nodiscard]] std::string FormatEnumName(const TypeInfo& type, std::int64_t value);

[[nodiscard]] std::optional<bool> ParseBoolean(std::string_view text);
[[nodiscard]] std::optional<std::int64_t> ParseSigned(std::string_view text, std::int64_t min,
                                                      std::int64_t max);
[[nodiscard]] std::optional<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t max);
[[nodiscard]] std::optional<double> ParseFloating(std::string_view text);
[[nodiscard]] std::optional<DateTime> ParseDateTime(std::string_view text);
[[nodiscard]] std::optional<TimeSpan> ParseTimeSpan(std::string_view text);
// A decimal integer (also of undefined values), a member name, or a comma list of names.
[[nodiscard]] std::optional<std::int64_t> ParseEnum(const TypeInfo& type, std::string_view text);
// A bare number is the character's code; a quoted single character is itself, else a code.
[[nodiscard]] std::optional<char16_t> ParseChar(std::string_view text, JsonObjectType kind);

// The scalar text of the value at `value` (a scalar of `type`); enumerations by number unless
// `enumAsName`.
[[nodiscard]] std::string ScalarText(const void* value, const TypeInfo& type, bool enumAsName);
// Converts `text` into the scalar at `target`; false (and the type's zero value) when it does not
// convert.
[[nodiscard]] bool TryParseScalar(void* target, const TypeInfo& type, std::string_view text,
                                  JsonObjectType kind);

} // namespace Velmora::Serialization::Json
