/*
 * Validates header names and values, and rebuilds an answer's header block from single lines. Feed
 * tests each line as a status line, a folded continuation and a header, in that order. A valid
 * status line replaces the code and reason and drops the headers gathered so far; until one has
 * been seen, other lines are ignored. Letter case is folded for ASCII only, independent of the
 * locale.
 */
#include "runtime/net/HttpHeaderParser.h"

#include <algorithm>
#include <charconv>

namespace Runtime::Net {

namespace {

constexpr std::string_view kTokenSymbols = "!#$%&'*+-.^_`|~";

bool IsTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kTokenSymbols.find(c) != std::string_view::npos;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

bool IsValidHeaderValue(std::string_view value) {
    // The explicit length 3 keeps the NUL in the set; a view built from the bare literal would end
    // before it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsValidHeader(std::string_view name, std::string_view value) {
    return IsToken(name) && IsValidHeaderValue(value);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name) {
    for (const auto& header : headers)
        if (EqualsIgnoreCase(header.name, name))
            return header.value;
    return std::nullopt;
}

void HttpHeaderParser::Feed(std::string_view line) {
    // "HTTP/1.1 404 Not Found", "HTTP/2 200"
    if (line.starts_with("HTTP/")) {
        const auto space = line.find(' ');
        if (space == std::string_view::npos)
            return;
        auto rest = line.substr(space + 1);
        int status = 0;
        const auto [end, error] =
            std::from_chars(rest.data(), rest.data() + std::min<std::size_t>(rest.size(), 3), status);
        // Demands three digits: "20 OK" stops after two, and "099" is below 100. Passing also
        // proves that rest holds three characters, which substr(3) below relies on.
        if (error != std::errc{} || end != rest.data() + 3 || status < 100)
            return;
        status_ = status;
        reason_ = std::string(Trim(rest.substr(3)));
        headers_.clear();
        return;
    }
    if (status_ == 0)
        return;
    if (!line.empty() && IsBlank(line.front())) {
        // An obsolete folded line continues the previous header's value.
        const auto more = Trim(line);
        if (!headers_.empty() && !more.empty()) {
            headers_.back().value += ' ';
            headers_.back().value += more;
        }
        return;
    }
    // The first colon splits the line, so a value such as "12:30" keeps its own.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    const auto name = line.substr(0, colon);
    // The name is not trimmed, so "Host : a" is skipped: a space is no token character.
    if (!IsToken(name))
        return;
    headers_.push_back({std::string(name), std::string(Trim(line.substr(colon + 1)))});
}

} // namespace Runtime::Net
