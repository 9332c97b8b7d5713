/*
 * Turns build values into the texts the configuration stores, and the stored time text back into a
 * DateTime. UpdateBuildInfo sets only the text, so Init must follow it to refresh the parsed time.
 */
#include "core/buildinfo/BuildInfoConfigNode.h"

#include "core/json/JsonScalar.h"
#include "core/text/Format.h"

#include <charconv>

namespace Velmora {
namespace {

void AppendPadded(std::string& out, int value, int width) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // The value 7 at width 2 gets one zero, "07". A value longer than the width is written whole,
    // as the maximum keeps the count from going negative.
    out.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, width - (end - digits))), '0');
    out.append(digits, end);
}

} // namespace

void BuildInfoConfigNode::Init() {
    // Text that cannot be parsed gives a default DateTime, not an error.
    dateTime_ = Serialization::Json::ParseDateTime(dateTimeText).value_or(Velmora::DateTime{});
}

void BuildInfoConfigNode::UpdateBuildInfo(std::string_view productName, std::string_view buildVersion,
                                          std::int32_t buildNumber, std::string_view buildDate,
                                          Velmora::DateTime buildDateTime) {
    version = buildVersion;
    build = buildNumber;
    dateTimeText = InvariantText(buildDateTime);
    infoString = Format("{0} ({1} build:{2} ({3}))", productName, buildVersion, buildNumber, buildDate);
}

// Month comes first: 5 March 2024, 07:08:09 becomes "03/05/2024 07:08:09".
std::string BuildInfoConfigNode::InvariantText(Velmora::DateTime value) {
    const auto parts = value.ToParts();
    std::string text;
    AppendPadded(text, parts.month, 2);
    text += '/';
    AppendPadded(text, parts.day, 2);
    text += '/';
    AppendPadded(text, parts.year, 4);
    text += ' ';
    AppendPadded(text, parts.hour, 2);
    text += ':';
    AppendPadded(text, parts.minute, 2);
    text += ':';
    AppendPadded(text, parts.second, 2);
    return text;
}

} // namespace Velmora
