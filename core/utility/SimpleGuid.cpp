/*
 * Makes identifiers from the alphabet in Chars, either drawn at random or counted up like an
 * odometer. NextGuid does the counting, and NextGuidOfLength adds a minimum length by starting
 * over with FirstGuid when the previous one is shorter.
 */
#include "core/utility/SimpleGuid.h"

#include "core/diagnostics/CoreException.h"

#include <chrono>
#include <random>

namespace Velmora {

std::string SimpleGuid::NewGuid(int length) {
    std::mt19937_64 generator(
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<std::size_t> pick(0, Chars.size() - 1);
    // A negative length gives an empty string.
    std::string guid(static_cast<std::size_t>(std::max(0, length)), '0');
    for (char& c : guid)
        c = Chars[pick(generator)];
    return guid;
}

std::string SimpleGuid::FirstGuid(int length) {
    return std::string(static_cast<std::size_t>(std::max(0, length)), Chars.front());
}

std::string SimpleGuid::NextGuid(std::string_view previous, int maxLength) {
    if (previous.empty())
        return std::string(1, Chars.front());
    std::string next(previous);
    // Finds the rightmost character that can still go up and resets those after it: "0zz" skips
    // both z, raises 0 to 1 and becomes "100".
    for (auto i = next.size(); i-- > 0;) {
        if (next[i] == Chars.back())
            continue;
        const auto at = Chars.find(next[i]);
        // A character outside the alphabet counts as its first one.
        next[i] = at == std::string_view::npos ? Chars[1] : Chars[at + 1];
        for (auto j = i + 1; j < next.size(); ++j)
            next[j] = Chars.front();
        return next;
    }
    // Reached only when every character is the last of the alphabet: "zz" throws with maxLength 2
    // and gives "000" with 3.
    if (maxLength >= 1 && static_cast<int>(previous.size()) >= maxLength)
        throw InvalidOperationException("Unable to create next guid within provided length.");
    return std::string(previous.size() + 1, Chars.front());
}

std::string SimpleGuid::NextGuidOfLength(std::string_view previous, int length) {
    // "zz" with length 4 restarts at "0000", while a previous value longer than length keeps its
    // own size.
    if (previous.empty() || static_cast<int>(previous.size()) < length)
        return FirstGuid(length);
    return NextGuid(previous, length);
}

} // namespace Velmora
