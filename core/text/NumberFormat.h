#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmora::Text {

// Numbers in the invariant culture with the .NET standard format strings the system's messages and
// stored texts were written for: "" (G), "G[n]", "D[n]", "X[n]"/"x[n]", "F[n]", "N[n]", "E[n]"/"e[n]",
// "P[n]", "R", and simple custom patterns such as "0.00", "#,##0" or "00%". A spec that is none of
// these throws FormatException. Default floats use 7 significant digits, doubles 15.
void AppendInteger(std::string& out, std::int64_t value, std::string_view spec, int byteWidth = 8);
void AppendUnsigned(std::string& out, std::uint64_t value, std::string_view spec, int byteWidth = 8);
void AppendFloating(std::string& out, double value, std::string_view spec, bool singlePrecision);

// The general ("G") form with the given number of significant digits: "0.1", "1E+16", "-1.5E-07".
[[nodiscard]] std::string FormatGeneral(double value, int significantDigits);

} // namespace Velmora::Text
