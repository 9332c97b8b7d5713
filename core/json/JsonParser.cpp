#include "core/json/JsonParser.h"

#include "core/base/PositionTable.h"
#include "core/json/InvalidJsonFormatException.h"
#include "core/json/JsonProperty.h"
#include "core/json/JsonText.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/tree/NodeArena.h"
#include "runtime/base/Utf8.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <typeinfo>
#include <functional>
#include <vector>

namespace Velmora::Serialization::Json {
namespace {

constexpr std::size_t None = static_cast<std::size_t>(-1);

// Length of the white-space character at json[i] (the Unicode White_Space set), 0 when none.
std::size_t WhiteSpaceAt(std::string_view json, std::size_t i) {
    const auto b = static_cast<unsigned char>(json[i]);
    if (b == ' ' || (b >= '\t' && b <= '\r'))
        return 1;
    if (b < 0xC2)
        return 0;
    const auto next = [&](std::size_t k) {
        return i + k < json.size() ? static_cast<unsigned char>(json[i + k]) : 0;
    };
    if (b == 0xC2)
        return next(1) == 0x85 || next(1) == 0xA0 ? 2 : 0;
    if (b == 0xE1)
        return next(1) == 0x9A && next(2) == 0x80 ? 3 : 0; // U+1680
    if (b == 0xE2) {
        if (next(1) == 0x80) {
            const auto c = next(2);
            return (c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF
                       ? 3
                       : 0; // U+2000-200A, 2028, 2029, 202F
        }
        return next(1) == 0x81 && next(2) == 0x9F ? 3 : 0; // U+205F
    }
    if (b == 0xE3)
        return next(1) == 0x80 && next(2) == 0x80 ? 3 : 0; // U+3000
    return 0;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits at json[i], or -1.
int Hex4(std::string_view json, std::size_t i) {
    if (i + 4 > json.size())
        return -1;
    int value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const int digit = HexValue(json[i + k]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Characters of bare values that are neither white space nor structure.
bool IsWordCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '+';
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The text around json[i]: from ten characters before it, 30 long, clamped to the text and to
// whole UTF-8 characters.
std::string_view Excerpt(std::string_view json, std::size_t i) {
    std::size_t from = i >= 10 ? i - 10 : 0;
    from = std::min(from, json.size());
    std::size_t to = std::min(json.size(), from + 30);
    while (from < to && IsContinuation(json[from]))
        ++from;
    while (to < json.size() && to > from && IsContinuation(json[to]))
        --to;
    return json.substr(from, to - from);
}

// The character starting at json[i] as text and its code point.
std::pair<std::string_view, std::uint32_t> CharacterAt(std::string_view json, std::size_t i) {
    const auto lead = static_cast<unsigned char>(json[i]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, json.size() - i);
    std::uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(json[i + k]) & 0x3F);
    return {json.substr(i, length), code};
}

[[noreturn]] void Fail(std::string message) {
    throw InvalidJsonFormatException(std::move(message));
}

[[noreturn]] void FailAt(std::string_view json, std::size_t i, std::string_view what) {
    Fail(Format("JSON error at '{0}' '{1}': {2}", i, Excerpt(json, i), what));
}

// One call parses the contents of one container. The state machine follows the format's reader
// character by character, so that lenient texts the configuration tools wrote still load.
//
// The cells and trees of one parse come from one NodeArena; each keeps it alive.
class Parser {
public:
    explicit Parser(std::string_view json) : json_(json), arena_(NodeArena::Create()) {
        Scratch& scratch = ThreadScratch();
        cells_.swap(scratch.cells);
        trees_.swap(scratch.trees);
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser() {
        arena_->Release();
        Scratch& scratch = ThreadScratch();
        if (cells_.capacity() <= ScratchLimit && cells_.capacity() > scratch.cells.capacity()) {
            cells_.clear();
            cells_.swap(scratch.cells);
        }
        if (trees_.capacity() <= ScratchLimit && trees_.capacity() > scratch.trees.capacity()) {
            trees_.clear();
            trees_.swap(scratch.trees);
        }
    }

    std::shared_ptr<PropertyTree> Parse(std::size_t start, std::size_t& end, int depth) {
        const std::size_t cellBase = cells_.size();
        const std::size_t treeBase = trees_.size();
        // The keys of an object past the size where a linear search stays cheap.
        PositionTable manyKeys;
        const auto finish = [&](bool sequential) {
            return Finish(cellBase, treeBase, sequential);
        };
        const bool nested = start > 0 && (json_[start - 1] == '{' || json_[start - 1] == '[');
        const bool isArray = start > 0 && json_[start - 1] == '[';
        std::string key = isArray ? "0" : "";
        std::size_t index = 0;
        bool inQuotes = false;
        bool readingKey = false;
        bool expectingValue = isArray;
        bool quotedValue = false;
        bool escape = false;
        std::size_t tokenStart = None;
        std::size_t tokenEnd = None;
        std::string buffer;
        bool hasBuffer = false;
        std::size_t significant = 0;

        // Positions in an array are unique by construction; only object keys are checked.
        const auto checkUnique = [&](std::size_t at, bool tree) {
            if (!isArray && !IsNewKey(key, tree, cellBase, treeBase, manyKeys))
                FailAt(json_, at,
                       Format("The key '{0}' is used twice in one object, this is not allowed.", key));
        };

        const std::size_t n = json_.size();
        for (std::size_t i = start; i < n; ++i) {
            const char c = json_[i];
            // Only control characters, the space and lead bytes from 0xC2 on can start white space.
            const auto byte = static_cast<unsigned char>(c);
            if (!inQuotes && (byte <= ' ' || byte >= 0xC2)) {
                if (const std::size_t space = WhiteSpaceAt(json_, i)) {
                    if (expectingValue && tokenStart != None && tokenEnd == None)
                        tokenEnd = i;
                    i += space - 1;
                    continue;
                }
            }
            ++significant;
            if (escape) {
                escape = false;
                i = Unescape(i, buffer);
                continue;
            }
            if (c == '\\') {
                if (tokenStart == None) {
                    if (!readingKey && !expectingValue)
                        FailNeither(i);
                    tokenStart = i;
                }
                if (!hasBuffer) {
                    buffer.assign(json_.substr(tokenStart, i - tokenStart));
                    hasBuffer = true;
                }
                escape = true;
                continue;
            }
            if (inQuotes && c != '"') {
                // The rest of a quoted run up to the next quote or backslash at once.
                std::size_t runEnd = i + 1;
                while (runEnd < n && json_[runEnd] != '"' && json_[runEnd] != '\\')
                    ++runEnd;
                if (hasBuffer)
                    buffer.append(json_.substr(i, runEnd - i));
                significant += runEnd - i - 1;
                i = runEnd - 1;
                continue;
            }
            if (significant >= 2 && expectingValue && (c == ',' || c == '}' || c == ']')) {
                if (tokenStart == None)
                    FailAt(json_, i, Format("Read a '{0}' character, but there is no value before it.", c));
                std::string text =
                    hasBuffer ? std::move(buffer)
                              : std::string(
                                    json_.substr(tokenStart, (tokenEnd == None ? i : tokenEnd) - tokenStart));
                const JsonObjectType kind = quotedValue ? JsonObjectType::String : KindOfBareValue(text);
                checkUnique(i, false);
                cells_.emplace_back(std::move(key), std::allocate_shared<JsonProperty>(
                                                        ArenaAllocator<JsonProperty>(*arena_), std::move(text), kind));
                quotedValue = false;
                expectingValue = false;
                buffer.clear();
                hasBuffer = false;
                tokenStart = tokenEnd = None;
                key.clear();
            }
            switch (c) {
            case '"':
                if (!readingKey && !expectingValue) {
                    inQuotes = readingKey = true;
                    tokenStart = i + 1;
                } else if (readingKey) {
                    key =
                        hasBuffer ? std::move(buffer) : std::string(json_.substr(tokenStart, i - tokenStart));
                    buffer.clear();
                    hasBuffer = false;
                    inQuotes = readingKey = false;
                    tokenStart = None;
                } else if (!inQuotes) {
                    if (tokenStart != None)
                        FailAt(json_, i,
                               "Read a '\"' character, but currently parsing unenquoted value, this is not "
                               "allowed!");
                    inQuotes = true;
                    tokenStart = i + 1;
                } else {
                    inQuotes = false;
                    quotedValue = true;
                    tokenEnd = i;
                }
                break;
            case ',':
                if (isArray) {
                    key = std::to_string(++index);
                    expectingValue = true;
                }
                break;
            case ':':
                if (key.empty())
                    FailAt(json_, i, "Read a ':' character, but there is no key before it.");
                expectingValue = true;
                break;
            case '{':
            case '[': {
                if (depth >= JsonParser::MaxDepth)
                    FailAt(json_, i,
                           Format("The containers are nested deeper than {0} levels, this is not allowed.",
                                  JsonParser::MaxDepth));
                if (key.empty() && nested)
                    FailAt(json_, i, Format("Read a '{0}' character, but there is no key before it.", c));
                std::size_t subEnd = i;
                auto sub = Parse(i + 1, subEnd, depth + 1);
                if (key.empty()) {
                    end = subEnd;
                    return sub;
                }
                checkUnique(i, true);
                trees_.emplace_back(std::move(key), std::move(sub));
                i = subEnd;
                expectingValue = false;
                key.clear();
                break;
            }
            case '}':
                end = i;
                return finish(false);
            case ']':
                end = i;
                return finish(true);
            default:
                if (!readingKey && !expectingValue)
                    FailNeither(i);
                if (expectingValue && tokenStart == None)
                    tokenStart = i;
                {
                    // The rest of a bare word (a number, true, false, null) at once.
                    std::size_t runEnd = i + 1;
                    while (runEnd < n && IsWordCharacter(json_[runEnd]))
                        ++runEnd;
                    if (hasBuffer)
                        buffer.append(json_.substr(i, runEnd - i));
                    significant += runEnd - i - 1;
                    i = runEnd - 1;
                }
                break;
            }
        }
        if (nested)
            FailAt(json_, n, "The text ends inside a container that is not closed.");
        end = n;
        return finish(false);
    }

    // Strict JSON in one pass, for the common case. It builds the tree the lenient reader would and
    // gives up (null) wherever the text leaves the strict form, so that the lenient reader, reading
    // it again, stays the only one that decides on lenient text and reports errors and warnings.
    std::shared_ptr<PropertyTree> ReadStrict(std::size_t& end) {
        std::size_t i = Space(0);
        if (i >= json_.size() || (json_[i] != '{' && json_[i] != '['))
            return nullptr;
        try {
            auto tree = ReadContainer(i, 1);
            end = i;
            return tree;
        } catch (const Deviation&) {
        } catch (const InvalidJsonFormatException&) {
        }
        cells_.clear();
        trees_.clear();
        return nullptr;
    }

private:
    struct Deviation {};

    [[nodiscard]] char At(std::size_t i) const { return i < json_.size() ? json_[i] : '\0'; }

    [[nodiscard]] std::size_t Space(std::size_t i) const {
        while (i < json_.size() && (json_[i] == ' ' || (json_[i] >= '\t' && json_[i] <= '\r')))
            ++i;
        return i;
    }

    // The container opening at json[i], read up to its closing bracket, where i is left.
    std::shared_ptr<PropertyTree> ReadContainer(std::size_t& i, int depth) {
        const bool isArray = json_[i] == '[';
        const char close = isArray ? ']' : '}';
        const std::size_t cellBase = cells_.size();
        const std::size_t treeBase = trees_.size();
        PositionTable manyKeys;
        std::size_t index = 0;
        i = Space(i + 1);
        if (At(i) != close) {
            for (;;) {
                std::string key;
                if (isArray) {
                    char digits[24];
                    key.assign(digits, std::to_chars(digits, digits + sizeof digits, index++).ptr);
                } else {
                    if (At(i) != '"')
                        throw Deviation();
                    key = ReadString(i);
                    i = Space(i);
                    if (key.empty() || At(i) != ':')
                        throw Deviation();
                    i = Space(i + 1);
                }
                const char c = At(i);
                if (c == '{' || c == '[') {
                    if (depth >= JsonParser::MaxDepth)
                        throw Deviation();
                    auto sub = ReadContainer(i, depth + 1);
                    ++i;
                    if (!isArray && !IsNewKey(key, true, cellBase, treeBase, manyKeys))
                        throw Deviation();
                    trees_.emplace_back(std::move(key), std::move(sub));
                } else {
                    JsonObjectType kind = JsonObjectType::String;
                    std::string text = c == '"' ? ReadString(i) : ReadWord(i, kind);
                    if (!isArray && !IsNewKey(key, false, cellBase, treeBase, manyKeys))
                        throw Deviation();
                    cells_.emplace_back(std::move(key),
                                        std::allocate_shared<JsonProperty>(ArenaAllocator<JsonProperty>(*arena_),
                                                                           std::move(text), kind));
                }
                i = Space(i);
                const char next = At(i);
                if (next == close)
                    break;
                if (next != ',')
                    throw Deviation();
                i = Space(i + 1);
            }
        }
        return Finish(cellBase, treeBase, isArray);
    }

    // The text of the quoted string opening at json[i], unescaped; i is left after its end.
    std::string ReadString(std::size_t& i) const {
        const std::size_t n = json_.size();
        // The next quote or backslash, looked for eight bytes at a time: a byte of the word that
        // equals one of them becomes zero, and the lowest zero byte is found exactly.
        const auto runEnd = [&](std::size_t k) {
            constexpr std::uint64_t ones = 0x0101010101010101ULL;
            constexpr std::uint64_t highs = 0x8080808080808080ULL;
            for (; k + 8 <= n; k += 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, json_.data() + k, 8);
                if constexpr (std::endian::native == std::endian::big)
                    word = __builtin_bswap64(word); // the first byte lowest
                const std::uint64_t quote = word ^ (ones * '"');
                const std::uint64_t slash = word ^ (ones * '\\');
                const std::uint64_t found = (((quote - ones) & ~quote) | ((slash - ones) & ~slash)) & highs;
                if (found != 0)
                    return k + static_cast<std::size_t>(std::countr_zero(found) >> 3);
            }
            while (k < n && json_[k] != '"' && json_[k] != '\\')
                ++k;
            if (k >= n)
                throw Deviation();
            return k;
        };
        std::size_t from = i + 1;
        std::size_t k = runEnd(from);
        if (json_[k] == '"') {
            i = k + 1;
            return std::string(json_.substr(from, k - from));
        }
        std::string text(json_.substr(from, k - from));
        for (;;) {
            if (k + 1 >= n)
                throw Deviation();
            from = Unescape(k + 1, text) + 1;
            k = runEnd(from);
            text.append(json_.substr(from, k - from));
            if (json_[k] == '"') {
                i = k + 1;
                return text;
            }
        }
    }

    // The bare value at json[i] (a number, true, false or null) and its kind; i is left after it.
    // A word that runs on into further word characters is no value of the strict form.
    std::string ReadWord(std::size_t& i, JsonObjectType& kind) const {
        const std::size_t n = json_.size();
        std::size_t k = i;
        const auto digits = [&] {
            const std::size_t from = k;
            while (k < n && json_[k] >= '0' && json_[k] <= '9')
                ++k;
            return k - from;
        };
        const char first = At(k);
        if (first == '-' || (first >= '0' && first <= '9')) {
            if (first == '-')
                ++k;
            if (At(k) == '0')
                ++k;
            else if (At(k) < '1' || At(k) > '9' || digits() == 0)
                throw Deviation();
            if (At(k) == '.') {
                ++k;
                if (digits() == 0)
                    throw Deviation();
            }
            if (At(k) == 'e' || At(k) == 'E') {
                ++k;
                if (At(k) == '+' || At(k) == '-')
                    ++k;
                if (digits() == 0)
                    throw Deviation();
            }
            kind = JsonObjectType::Number;
        } else {
            const std::string_view rest = json_.substr(i, 5);
            if (rest.starts_with("true") || rest.starts_with("null"))
                k += 4;
            else if (rest == "false")
                k += 5;
            else
                throw Deviation();
            kind = first == 'n' ? JsonObjectType::Null : JsonObjectType::Boolean;
        }
        if (k < n && IsWordCharacter(json_[k]))
            throw Deviation();
        const std::string_view word = json_.substr(i, k - i);
        i = k;
        return std::string(word);
    }

    // The tree of a closing container, from its waiting entries.
    std::shared_ptr<PropertyTree> Finish(std::size_t cellBase, std::size_t treeBase, bool sequential) {
        auto tree = std::allocate_shared<PropertyTree>(ArenaAllocator<PropertyTree>(*arena_));
        tree->Properties(Collect<PropertyTree::CellPtr>(cells_, cellBase));
        tree->PropertyTrees(Collect<PropertyTree::TreePtr>(trees_, treeBase));
        if (sequential)
            tree->HasSequentialLayout(true);
        return tree;
    }
    template <typename V> using Entries = std::vector<typename OrderedMap<V>::Entry>;

    // Moves the entries of the closing container, from `base` on, into a map of exactly their size
    // in the document's arena.
    template <typename V> OrderedMap<V> Collect(Entries<V>& entries, std::size_t base) {
        OrderedMap<V> map(entries.data() + base, entries.data() + entries.size(), *arena_);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(base), entries.end());
        return map;
    }

    // The keys of one object past OrderedMap's linear limit: positions in the waiting entries
    // (trees marked by the top bit), so checking a key costs a hash and no copy of it.
    static constexpr std::uint32_t TreeBit = 0x80000000U;

    [[nodiscard]] const std::string& KeyOf(std::uint32_t entry) const {
        return (entry & TreeBit) != 0 ? trees_[entry & ~TreeBit].first : cells_[entry].first;
    }

    // False when `key` is there already; otherwise remembered as the entry `entry`.
    bool Remember(PositionTable& table, std::string_view key, std::uint32_t entry) const {
        const std::size_t hash = std::hash<std::string_view>()(key);
        if (table.Find(hash, [&](std::uint32_t known) { return KeyOf(known) == key; }) != PositionTable::None)
            return false;
        table.Insert(hash, entry);
        return true;
    }

    [[nodiscard]] bool IsNewKey(const std::string& key, bool tree, std::size_t cellBase, std::size_t treeBase,
                                PositionTable& manyKeys) const {
        const auto next = [&] {
            return tree ? static_cast<std::uint32_t>(trees_.size()) | TreeBit
                        : static_cast<std::uint32_t>(cells_.size());
        };
        if (manyKeys.Size() != 0)
            return Remember(manyKeys, key, next());
        const auto cells = std::span(cells_).subspan(cellBase);
        const auto trees = std::span(trees_).subspan(treeBase);
        const auto named = [&](const auto& entry) {
            return entry.first == key;
        };
        if (std::any_of(cells.begin(), cells.end(), named) || std::any_of(trees.begin(), trees.end(), named))
            return false;
        if (cells.size() + trees.size() >= OrderedMap<PropertyTree::CellPtr>::LinearLimit) {
            for (std::size_t i = cellBase; i < cells_.size(); ++i)
                (void)Remember(manyKeys, cells_[i].first, static_cast<std::uint32_t>(i));
            for (std::size_t i = treeBase; i < trees_.size(); ++i)
                (void)Remember(manyKeys, trees_[i].first, static_cast<std::uint32_t>(i) | TreeBit);
            (void)Remember(manyKeys, key, next());
        }
        return true;
    }

    [[noreturn]] void FailNeither(std::size_t i) const {
        const auto [character, code] = CharacterAt(json_, i);
        (void)code;
        Fail(Format("JSON error at '{0}' '{2}': Read a '{1}' character, but because currently not parsing "
                    "neither key, "
                    "nor value, this is not allowed.",
                    i, character, Excerpt(json_, i)));
    }

    // Completes the escape whose letter is at json[i]; returns the index of its last character.
    std::size_t Unescape(std::size_t i, std::string& buffer) const {
        const char c = json_[i];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            buffer.push_back(c);
            return i;
        case 'b':
            buffer.push_back('\b');
            return i;
        case 'f':
            buffer.push_back('\f');
            return i;
        case 'n':
            buffer.push_back('\n');
            return i;
        case 'r':
            buffer.push_back('\r');
            return i;
        case 't':
            buffer.push_back('\t');
            return i;
        case 'u': {
            const int unit = Hex4(json_, i + 1);
            if (unit < 0)
                Fail(Format("The incoming unicode sequence '0x{0}' can not be parsed to an integer!",
                            json_.substr(i + 1, std::min<std::size_t>(4, json_.size() - i - 1))));
            std::uint32_t code = static_cast<std::uint32_t>(unit);
            std::size_t last = i + 4;
            if (code >= 0xD800 && code <= 0xDBFF) {
                // A UTF-16 pair written as two escapes is one character.
                const int low = last + 2 < json_.size() && json_[last + 1] == '\\' && json_[last + 2] == 'u'
                                    ? Hex4(json_, last + 3)
                                    : -1;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
                    last += 6;
                } else {
                    code = 0xFFFD;
                }
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                code = 0xFFFD;
            }
            Runtime::AppendUtf8(buffer, static_cast<char32_t>(code));
            return last;
        }
        default: {
            const auto [character, code] = CharacterAt(json_, i);
            Fail(Format("The incoming character '{0}' ({1}) is not a valid escaped character!", character,
                        code));
        }
        }
    }

    static JsonObjectType KindOfBareValue(std::string_view text) {
        // Numbers are by far the most common bare values: they are told apart by their first character.
        const char first = text.empty() ? '\0' : text.front();
        if ((first == '-' || (first >= '0' && first <= '9')) && IsValidJsonNumber(text))
            return JsonObjectType::Number;
        if (text == "true" || text == "false")
            return JsonObjectType::Boolean;
        if (text == "null")
            return JsonObjectType::Null;
        Log::ErrorFormat("The value {0} is not a proper unescaped value in JSON. This will throw exceptions "
                         "in future updates",
                         text);
        return JsonObjectType::String;
    }

    // The waiting-entry lists of the last parse on this thread, kept for the next one up to a size,
    // so that a parse after a parse does not grow them again.
    struct Scratch {
        Entries<PropertyTree::CellPtr> cells;
        Entries<PropertyTree::TreePtr> trees;
    };
    static constexpr std::size_t ScratchLimit = 16 * 1024;
    static Scratch& ThreadScratch() {
        thread_local Scratch scratch;
        return scratch;
    }

    std::string_view json_;
    NodeArena* arena_;
    // The entries of the containers being read, innermost last: a container's entries wait here
    // until it closes and then move once into maps of their exact size, instead of regrowing maps.
    Entries<PropertyTree::CellPtr> cells_;
    Entries<PropertyTree::TreePtr> trees_;
};

// The parser's leaves are exactly JsonProperty; the type test is then a comparison.
const JsonProperty* AsJsonProperty(const PropertyTree::Cell& cell) {
    if (typeid(cell) == typeid(JsonProperty))
        return static_cast<const JsonProperty*>(&cell);
    return dynamic_cast<const JsonProperty*>(&cell);
}

// Writes at the end of a string through a cursor: the string grows in doubling steps and is cut to
// the written length at the end, so a piece of text costs one copy and no per-call bookkeeping.
// Text that needs escapes is escaped into a scratch string first.
class TextSink {
public:
    explicit TextSink(std::string& out) : out_(out), used_(out.size()) {}
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;
    ~TextSink() { out_.resize(used_); }

    void Put(char c) {
        *Room(1) = c;
        ++used_;
    }
    void Put(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        used_ += text.size();
    }
    void PutQuoted(std::string_view text) {
        if (!IsPlainJsonText(text)) {
            escaped_.assign(1, '"');
            AppendEscaped(escaped_, text);
            escaped_.push_back('"');
            Put(escaped_);
            return;
        }
        char* at = Room(text.size() + 2);
        *at = '"';
        std::memcpy(at + 1, text.data(), text.size());
        at[text.size() + 1] = '"';
        used_ += text.size() + 2;
    }

private:
    char* Room(std::size_t count) {
        if (out_.size() - used_ < count)
            out_.resize(std::max(out_.size() * 2, used_ + count + 64));
        return out_.data() + used_;
    }

    std::string& out_;
    std::size_t used_;
    std::string escaped_;
};

void AppendCellValue(TextSink& out, const PropertyTree::Cell& cell) {
    const auto* json = AsJsonProperty(cell);
    if (json != nullptr && !json->EnquoteValue)
        out.Put(json->Value());
    else
        out.PutQuoted(cell.Value());
}

void AppendTree(TextSink& out, const PropertyTree& tree) {
    const bool sequential = tree.HasSequentialLayout();
    out.Put(sequential ? '[' : '{');
    bool first = true;
    const auto appendKey = [&](const std::string& key) {
        if (!first)
            out.Put(',');
        first = false;
        if (sequential)
            return;
        out.PutQuoted(key);
        out.Put(':');
    };
    for (const auto& [key, cell] : tree.Properties()) {
        appendKey(key);
        if (cell)
            AppendCellValue(out, *cell);
        else
            out.Put("null");
    }
    for (const auto& [key, sub] : tree.PropertyTrees()) {
        appendKey(key);
        if (sub)
            AppendTree(out, *sub);
        else
            out.Put("null");
    }
    out.Put(sequential ? ']' : '}');
}

} // namespace

std::shared_ptr<PropertyTree> JsonParser::ParseJsonToPropertyTree(std::string_view json) {
    std::size_t end = 0;
    return ParseJsonToPropertyTree(json, 0, end);
}

std::shared_ptr<PropertyTree> JsonParser::ParseJsonToPropertyTree(std::string_view json, std::size_t start,
                                                                  std::size_t& end) {
    if (json.empty() || start >= json.size()) {
        end = start;
        return std::make_shared<PropertyTree>();
    }
    Parser parser(json);
    if (start == 0)
        if (auto tree = parser.ReadStrict(end))
            return tree;
    return parser.Parse(start, end, 0);
}

std::shared_ptr<PropertyTree> JsonParser::ParseWithLenientReader(std::string_view json) {
    std::size_t end = 0;
    if (json.empty())
        return std::make_shared<PropertyTree>();
    return Parser(json).Parse(0, end, 0);
}

JsonObjectType JsonParser::KindOf(const PropertyTree::Cell& cell) {
    const auto* json = AsJsonProperty(cell);
    return json != nullptr ? json->ObjectType : JsonObjectType::String;
}

std::string JsonParser::GetJsonFromPropertyTree(const PropertyTree& tree) {
    std::string out;
    AppendJson(out, tree);
    return out;
}

void JsonParser::AppendJson(std::string& out, const PropertyTree& tree) {
    TextSink sink(out);
    AppendTree(sink, tree);
}

} // namespace Velmora::Serialization::Json
