/*
 * Reads a property list with libplist and flattens the scalar entries of its root dictionary into
 * text. Input is checked step by step, and each failed check returns with `error` set and no
 * values. The parsed tree has one owner, which frees it on every return path.
 */
#include "runtime/platform/PropertyList.h"

#include <plist/plist.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace Runtime {

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

// Returns false for types with no scalar text form, which makes the caller skip the entry.
bool ScalarText(plist_t node, std::string& text) {
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        text.assign(value != nullptr ? value : "", value != nullptr ? length : 0);
        return true;
    }
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        text = value != 0 ? "True" : "False";
        return true;
    }
    case PLIST_UINT: {
        // The library keeps every integer in 64 bits; a negative one comes back in two's complement.
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        text = std::to_string(static_cast<std::int64_t>(value));
        return true;
    }
    case PLIST_REAL: {
        double value = 0.0;
        plist_get_real_val(node, &value);
        // The shortest round-trip form of a double needs at most 24 characters, so 32 are enough.
        char buffer[32];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.assign(buffer, error == std::errc() ? end : buffer);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

PropertyListDictionary ReadPropertyListDictionary(std::string_view data) {
    PropertyListDictionary result;
    if (data.empty()) {
        result.error = "the property list is empty";
        return result;
    }
    // The library takes a 32-bit length; without this check the cast below would cut a larger size
    // and parse only part of the data.
    if (data.size() > std::numeric_limits<std::uint32_t>::max()) {
        result.error = "the property list is too large";
        return result;
    }
    plist_t raw = nullptr;
    plist_from_memory(data.data(), static_cast<std::uint32_t>(data.size()), &raw);
    const PlistPtr root(raw);
    if (!root) {
        result.error = "the text is not a property list";
        return result;
    }
    if (plist_get_node_type(root.get()) != PLIST_DICT) {
        result.error = "the property list's root is not a dictionary";
        return result;
    }
    // The library aborts on reading a key with a NUL inside (a binary list can hold one); its XML
    // form carries such texts whole, so a form longer than its C string shows one.
    char* xml = nullptr;
    std::uint32_t xmlLength = 0;
    plist_to_xml(root.get(), &xml, &xmlLength);
    // strlen stops at the first NUL while xmlLength counts the whole form, so the two differ
    // exactly when one is inside. This must be computed before the XML is freed.
    const bool holdsNul = xml != nullptr && std::strlen(xml) != xmlLength;
    plist_to_xml_free(xml);
    if (holdsNul) {
        result.error = "the property list holds a text with a NUL character";
        return result;
    }
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(root.get(), &iterator);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), iterator, &key, &value);
        // The library hands out a fresh copy of the key for each item, which has to be freed here;
        // the value still belongs to the tree and must not be.
        const std::unique_ptr<char, decltype(&std::free)> ownedKey(key, &std::free);
        // A null value marks the end of the dictionary.
        if (value == nullptr)
            break;
        std::string text;
        // insert_or_assign lets a later entry with the same key win.
        if (key != nullptr && ScalarText(value, text))
            result.values.insert_or_assign(key, std::move(text));
    }
    std::free(iterator);
    return result;
}

} // namespace Runtime
