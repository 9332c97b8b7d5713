#include "core/logging/LogSite.h"

#include <algorithm>

namespace Velmora::FilteredLogger {
namespace {

constexpr std::string_view Operator = "operator";

// Removes the compilers' spellings of an anonymous namespace, which is no category.
std::string WithoutAnonymousNamespaces(std::string_view signature) {
    std::string text(signature);
    for (const std::string_view marker :
         {std::string_view("{anonymous}::"), std::string_view("(anonymous namespace)::")})
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
            text.erase(at, marker.size());
    return text;
}

// The end of the function's name: the '(' that opens its parameters. Names of operators may hold
// '(' and '<' themselves, so they are stepped over whole.
std::size_t NameEnd(std::string_view text) {
    int angle = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, Operator.size(), Operator) == 0 &&
            (i == 0 || text[i - 1] == ':' || text[i - 1] == ' ')) {
            i += Operator.size();
            if (text.compare(i, 2, "()") == 0)
                ++i;
            while (i + 1 < text.size() && text[i + 1] != '(')
                ++i;
            continue;
        }
        const char c = text[i];
        if (c == '<')
            ++angle;
        else if (c == '>')
            angle = std::max(0, angle - 1);
        else if (c == '(' && angle == 0)
            return i;
    }
    return text.size();
}

} // namespace

std::string LogSite::QualifiedName(std::string_view signature) {
    const std::string text = WithoutAnonymousNamespaces(signature);
    const std::string_view head = std::string_view(text).substr(0, NameEnd(text));
    // The return type ends at the last space outside template arguments.
    std::size_t start = 0;
    int angle = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const char c = head[i];
        if (head.compare(i, Operator.size(), Operator) == 0 && (i == 0 || head[i - 1] == ':'))
            break;
        if (c == '<')
            ++angle;
        else if (c == '>')
            angle = std::max(0, angle - 1);
        else if (c == ' ' && angle == 0)
            start = i + 1;
    }
    std::string name;
    angle = 0;
    for (std::size_t i = start; i < head.size(); ++i) {
        const char c = head[i];
        if (angle == 0 && head.compare(i, Operator.size(), Operator) == 0) {
            name.append(head.substr(i));
            break;
        }
        if (c == '<') {
            ++angle;
        } else if (c == '>') {
            angle = std::max(0, angle - 1);
        } else if (angle == 0) {
            if (c == ':' && i + 1 < head.size() && head[i + 1] == ':') {
                name.push_back('.');
                ++i;
            } else {
                name.push_back(c);
            }
        }
    }
    return name;
}

std::vector<std::string> LogSite::Categories() const {
    std::vector<std::string> categories;
    if (text_.empty())
        return categories;
    const std::string name = named_ ? std::string(text_) : QualifiedName(text_);
    if (name.empty())
        return categories;
    const auto dots = static_cast<std::size_t>(std::count(name.begin(), name.end(), '.'));
    // Without a namespace (class and function only) the class is the one category; a named
    // category is taken as written.
    if (!named_ && dots == 1) {
        categories.push_back(name.substr(0, name.find('.')));
        return categories;
    }
    for (auto dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1))
        categories.push_back(name.substr(0, dot));
    categories.push_back(name);
    return categories;
}

} // namespace Velmora::FilteredLogger
