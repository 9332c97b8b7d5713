// Any bytes, cut into lines, as the header block of a server's answer.
#include "runtime/net/HttpHeaderParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Runtime::Net::HttpHeaderParser parser;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Each piece keeps its newline, and a last line without one goes in whole: four
        // characters, a newline and one more character are fed as 5 bytes, then 1. The length is
        // at least 1, so the loop ends.
        const auto length = end == std::string_view::npos ? text.size() : end + 1;
        parser.Feed(text.substr(0, length));
        text.remove_prefix(length);
    }
    for (const auto& header : parser.Headers()) {
        if (!Runtime::Net::IsToken(header.name))
            __builtin_trap();
        (void)Runtime::Net::FindHeader(parser.Headers(), header.name);
    }
    // Zero passes too; any other status must lie between 100 and 999.
    if (parser.Status() != 0 && (parser.Status() < 100 || parser.Status() > 999))
        __builtin_trap();
    return 0;
}
