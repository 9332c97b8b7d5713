/*
 * Expands a composite format in one pass from left to right, appending to the caller's string as
 * it goes. Literal text is copied up to the next brace; a doubled brace gives one brace, and any
 * other opening brace starts an item whose index, width and specifier are read in that order. The
 * item is then handed to its FormatArg, which knows how to write its type. Text already appended
 * stays in the output when a later part throws.
 */
#include "core/text/Format.h"

#include "core/diagnostics/CoreException.h"
#include "runtime/base/Utf8.h"

namespace Velmora {
namespace {

// Limits of the .NET parser: larger indexes or widths are format errors.
constexpr int IndexLimit = 1'000'000;
constexpr int WidthLimit = 1'000'000;

[[noreturn]] void Malformed() {
    throw FormatException();
}

} // namespace

void AppendFormat(std::string& out, std::string_view format, std::span<const FormatArg> args) {
    const std::size_t size = format.size();
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t brace = format.find_first_of("{}", pos);
        if (brace == std::string_view::npos) {
            out.append(format, pos);
            return;
        }
        out.append(format, pos, brace - pos);
        pos = brace + 1;
        if (format[brace] == '}') {
            if (pos < size && format[pos] == '}') {
                out.push_back('}');
                ++pos;
                continue;
            }
            Malformed();
        }
        if (pos < size && format[pos] == '{') {
            out.push_back('{');
            ++pos;
            continue;
        }
        // A format item.
        if (pos >= size || format[pos] < '0' || format[pos] > '9')
            Malformed();
        // The limit is tested after every digit, so the value is at most 999,999 before the next
        // one and the product stays near ten million, well within int.
        int index = 0;
        while (pos < size && format[pos] >= '0' && format[pos] <= '9') {
            index = index * 10 + (format[pos++] - '0');
            if (index >= IndexLimit)
                Malformed();
        }
        while (pos < size && format[pos] == ' ')
            ++pos;
        int width = 0;
        bool leftAlign = false;
        if (pos < size && format[pos] == ',') {
            ++pos;
            while (pos < size && format[pos] == ' ')
                ++pos;
            if (pos < size && format[pos] == '-') {
                leftAlign = true;
                ++pos;
            }
            if (pos >= size || format[pos] < '0' || format[pos] > '9')
                Malformed();
            while (pos < size && format[pos] >= '0' && format[pos] <= '9') {
                width = width * 10 + (format[pos++] - '0');
                if (width >= WidthLimit)
                    Malformed();
            }
            while (pos < size && format[pos] == ' ')
                ++pos;
        }
        std::string_view spec;
        if (pos < size && format[pos] == ':') {
            const std::size_t start = ++pos;
            // The specifier runs to the first closing brace, so it cannot contain a brace, not
            // even a doubled one.
            while (pos < size && format[pos] != '}') {
                if (format[pos] == '{')
                    Malformed();
                ++pos;
            }
            spec = format.substr(start, pos - start);
        }
        if (pos >= size || format[pos] != '}')
            Malformed();
        ++pos;
        if (static_cast<std::size_t>(index) >= args.size())
            throw FormatException("Index (zero based) must be greater than or equal to zero and less than "
                                  "the size of the argument list.");
        // Without a width the item needs no measuring and goes straight to the output.
        if (width == 0) {
            args[static_cast<std::size_t>(index)].AppendTo(out, spec);
            continue;
        }
        // The item is built apart because the padding depends on its length and may have to
        // precede it. With "{0,5}" the text "ab" gets three spaces in front; text longer than the
        // width is written whole.
        std::string item;
        args[static_cast<std::size_t>(index)].AppendTo(item, spec);
        const std::size_t length = Runtime::Utf16Length(item);
        const std::size_t padding =
            length < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - length : 0;
        if (!leftAlign)
            out.append(padding, ' ');
        out += item;
        if (leftAlign)
            out.append(padding, ' ');
    }
}

std::string FormatList(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    // The 16 bytes per argument are only a guess to save reallocations; the string still grows
    // when needed.
    out.reserve(format.size() + 16 * args.size());
    AppendFormat(out, format, args);
    return out;
}

} // namespace Velmora
