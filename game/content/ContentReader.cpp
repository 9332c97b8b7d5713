/*
 * Fills a record from JSON text by walking the parsed tree beside the registered description of
 * the record's type. Read checks that the text holds one object and hands the root to ReadTree,
 * which picks ReadRecord, ReadList or a new pointee by the type and is called again for nested
 * values; ReadScalar converts the leaves. The JSON path grows by one step at each level, so a
 * fault names its place. Faults go through Report into a list the caller owns, and the walk goes
 * on after them.
 */
#include "game/content/ContentReader.h"

#include "core/json/InvalidJsonFormatException.h"
#include "core/json/JsonObjectType.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonScalar.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/tree/PropertyTree.h"

#include <cmath>
#include <limits>

namespace Game {

using Velmora::PropertyTree;
using Velmora::TypeInfo;
using Velmora::TypeKind;
using Velmora::TypeRegistry;
using Velmora::Serialization::Json::JsonObjectType;
using Velmora::Serialization::Json::JsonParser;
namespace Json = Velmora::Serialization::Json;

std::string ContentError::ToString() const {
    return file + ": " + path + ": " + message;
}

namespace {

const char* KindName(JsonObjectType kind) {
    switch (kind) {
    case JsonObjectType::String:
        return "a text";
    case JsonObjectType::Object:
        return "an object";
    case JsonObjectType::Number:
        return "a number";
    case JsonObjectType::Boolean:
        return "a boolean";
    case JsonObjectType::Array:
        return "an array";
    case JsonObjectType::Null:
        return "null";
    }
    return "a value";
}

// Words for what a type accepts, set after "expected " in a message. Members A and B of an
// enumeration give "one of A, B"; a type without a case of its own that is no number shows its
// full name.
std::string Expected(const TypeInfo& type) {
    switch (type.Kind()) {
    case TypeKind::Boolean:
        return "a boolean";
    case TypeKind::String:
        return "a text";
    case TypeKind::Enumeration: {
        std::string names;
        for (const auto& member : type.EnumMembers())
            names += (names.empty() ? "" : ", ") + member.name;
        return "one of " + names;
    }
    case TypeKind::Record:
        return "an object";
    case TypeKind::List:
        return "an array";
    case TypeKind::Single:
    case TypeKind::Double:
        return "a number";
    default:
        return type.IsNumber() ? "a whole number" : "a " + type.FullName();
    }
}

// Prints what the target holds now, so it must run before anything is written there, while the
// content is still the default that will be used.
std::string DefaultNote(const TypeInfo& type, const void* target) {
    if (type.IsScalar())
        return "; reads " + (type.Kind() == TypeKind::String
                                 ? "\"" + Json::ScalarText(target, type, true) + "\""
                                 : Json::ScalarText(target, type, true));
    return "; reads its default";
}

std::string Child(const std::string& path, std::string_view key) {
    return path + "." + std::string(key);
}

JsonObjectType TreeKind(const PropertyTree& tree) {
    return tree.HasSequentialLayout() ? JsonObjectType::Array : JsonObjectType::Object;
}

} // namespace

// Keeps references to the registry and the error list, so both must outlive the reader; the file
// name only labels the faults.
ContentReader::ContentReader(const TypeRegistry& types, std::string file, std::vector<ContentError>& errors)
    : types_(types), file_(std::move(file)), errors_(errors) {}

void ContentReader::Report(std::string path, std::string message) {
    ContentError error{file_, std::move(path), std::move(message)};
    // Logged first, because the next line moves the error's strings into the list.
    Velmora::Log::Error(error.ToString());
    errors_.push_back(std::move(error));
}

bool ContentReader::Read(std::string_view text, void* record, const TypeInfo& type) {
    std::shared_ptr<PropertyTree> tree;
    try {
        tree = JsonParser::ParseJsonToPropertyTree(text);
    } catch (const Json::InvalidJsonFormatException& error) {
        Report("$", std::string("bad JSON: ") + error.what());
        return false;
    }
    const auto start = text.find_first_not_of(" \t\r\n");
    // The first character after white space must open an object: in " [1]" it is the '[' at index
    // 1, which is refused. The npos test stands before text[start], so a blank text is never
    // indexed.
    if (!tree || start == std::string_view::npos || text[start] != '{' || tree->HasSequentialLayout()) {
        Report("$", "bad JSON: the file must hold one JSON object");
        return false;
    }
    ReadTree(record, type, *tree, "$");
    // True even when faults were reported inside the object; the error list tells about those.
    return true;
}

void ContentReader::ReadTree(void* target, const TypeInfo& type, const PropertyTree& tree, const std::string& path) {
    switch (type.Kind()) {
    case TypeKind::Record:
        if (tree.HasSequentialLayout()) {
            Report(path, "expected an object, found an array; reads its default");
            return;
        }
        ReadRecord(target, type, tree, path);
        return;
    case TypeKind::List:
        if (!tree.HasSequentialLayout()) {
            Report(path, "expected an array, found an object; reads its default");
            return;
        }
        ReadList(target, type, tree, path);
        return;
    // The pointee is filled in a new instance and handed over last. ReadTree returns no result, so
    // a pointee that was refused or read in part is still assigned, with its defaults where values
    // failed.
    case TypeKind::Pointer: {
        const TypeInfo& pointee = *type.ElementType();
        const Velmora::Instance instance = types_.CreateInstance(&pointee);
        if (!instance) {
            Report(path, "cannot make a " + pointee.FullName());
            return;
        }
        ReadTree(instance.object.get(), pointee, tree, path);
        if (!type.Pointer().assign(types_, target, instance))
            Report(path, "cannot hold a " + pointee.FullName());
        return;
    }
    default:
        Report(path, "expected " + Expected(type) + ", found " + KindName(TreeKind(tree)) + DefaultNote(type, target));
        return;
    }
}

// The tree keeps plain values and nested trees apart, so the members are visited in two passes and
// faults in plain values come out first. A field the JSON does not mention is not touched and
// keeps its default.
void ContentReader::ReadRecord(void* target, const TypeInfo& type, const PropertyTree& tree, const std::string& path) {
    const auto fields = TypeRegistry::GetAllFieldsForType(&type);
    const auto find = [&](std::string_view key) -> const Velmora::FieldRef* {
        for (const auto& field : fields)
            if (field.field->name == key)
                return &field;
        return nullptr;
    };
    for (const auto& [key, cell] : tree.Properties()) {
        const std::string at = Child(path, key);
        const Velmora::FieldRef* field = find(key);
        if (field == nullptr) {
            Report(at, "unknown field of " + type.FullName() + "; ignored");
            continue;
        }
        if (!cell)
            continue;
        void* address = TypeRegistry::FieldAddress(target, type, *field);
        const TypeInfo& fieldType = *field->field->type;
        const auto kind = JsonParser::KindOf(*cell);
        // Null depends on the field: it resets a pointer, leaves a list or record at its default,
        // and for a scalar goes on to ReadScalar, which accepts it only for a text.
        if (kind == JsonObjectType::Null && !fieldType.IsScalar()) {
            if (fieldType.Kind() == TypeKind::Pointer)
                fieldType.Pointer().reset(address);
            continue; // an absent list or record keeps its default
        }
        if (!fieldType.IsScalar()) {
            Report(at, "expected " + Expected(fieldType) + ", found " + KindName(kind) + "; reads its default");
            continue;
        }
        (void)ReadScalar(address, fieldType, cell->Value(), static_cast<int>(kind), at);
    }
    for (const auto& [key, sub] : tree.PropertyTrees()) {
        const std::string at = Child(path, key);
        const Velmora::FieldRef* field = find(key);
        if (field == nullptr) {
            Report(at, "unknown field of " + type.FullName() + "; ignored");
            continue;
        }
        if (sub)
            ReadTree(TypeRegistry::FieldAddress(target, type, *field), *field->field->type, *sub, at);
    }
}

void ContentReader::ReadList(void* target, const TypeInfo& type, const PropertyTree& tree, const std::string& path) {
    const TypeInfo& element = *type.ElementType();
    // The default elements go first, so a JSON list replaces them and [] gives an empty list;
    // ReadTree has refused a wrong shape before this, which keeps the default. Dropped elements
    // leave no gap: for whole numbers, [1, "x", 3] stores 1 and 3 and reports position 1.
    type.List().clear(target);
    // The tree keeps the positions of the elements as their keys.
    if (element.IsScalar()) {
        for (const auto& [key, cell] : tree.Properties()) {
            const std::string at = path + "[" + key + "]";
            const auto kind = JsonParser::KindOf(*cell);
            // Read into a value of its own and appended only on success, so a refused element
            // never enters the list.
            const Velmora::Instance value = types_.CreateInstance(&element);
            if (!value)
                continue;
            if (!ReadScalar(value.object.get(), element, cell->Value(), static_cast<int>(kind), at, true))
                continue;
            element.MoveAssign(type.List().append(target), value.object.get());
        }
        for (const auto& [key, sub] : tree.PropertyTrees())
            Report(path + "[" + key + "]",
                   "expected " + Expected(element) + ", found " + KindName(TreeKind(*sub)) + "; dropped");
        return;
    }
    // Records, lists and pointers need a nested tree, so plain values are dropped here, null among
    // them.
    for (const auto& [key, cell] : tree.Properties())
        Report(path + "[" + key + "]",
               "expected " + Expected(element) + ", found " + KindName(JsonParser::KindOf(*cell)) + "; dropped");
    for (const auto& [key, sub] : tree.PropertyTrees()) {
        if (!sub)
            continue;
        const std::string at = path + "[" + key + "]";
        // Must come before the append: ReadTree would refuse the array too, but a default record
        // would already stand in the list.
        if (element.Kind() == TypeKind::Record && sub->HasSequentialLayout()) {
            Report(at, "expected an object, found an array; dropped");
            continue;
        }
        ReadTree(type.List().append(target), element, *sub, at);
    }
}

// Booleans, texts and enumerations are written directly; the other accepted types break out of the
// switch to the shared conversion at the end.
bool ContentReader::ReadScalar(void* target, const TypeInfo& type, std::string_view text, int kindValue,
                               const std::string& path, bool element) {
    const auto kind = static_cast<JsonObjectType>(kindValue);
    // Refusals return through here before the target is written, so DefaultNote still sees the
    // default. A list element "abc" for a Single gives: expected a number, found a text 'abc';
    // dropped.
    const auto wrong = [&] {
        Report(path, "expected " + Expected(type) + ", found " + KindName(kind) +
                         (kind == JsonObjectType::Null ? "" : " '" + std::string(text) + "'") +
                         (element ? std::string("; dropped") : DefaultNote(type, target)));
        return false;
    };
    switch (type.Kind()) {
    case TypeKind::Boolean: {
        if (kind != JsonObjectType::Boolean)
            return wrong();
        const auto value = Json::ParseBoolean(text);
        if (!value)
            return wrong();
        *static_cast<bool*>(target) = *value;
        return true;
    }
    case TypeKind::String:
        if (kind == JsonObjectType::Null) {
            static_cast<std::string*>(target)->clear();
            return true;
        }
        if (kind != JsonObjectType::String)
            return wrong();
        *static_cast<std::string*>(target) = std::string(text);
        return true;
    case TypeKind::Enumeration: {
        // A name must match a member exactly, including case. A number must equal the value of a
        // declared member, so a sum of two members passes only if it is a member itself.
        if (kind == JsonObjectType::String) {
            for (const auto& member : type.EnumMembers())
                if (member.name == text) {
                    type.WriteEnum(target, member.value);
                    return true;
                }
            return wrong();
        }
        if (kind != JsonObjectType::Number)
            return wrong();
        const auto number = Json::ParseSigned(text, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max());
        if (!number)
            return wrong();
        for (const auto& member : type.EnumMembers())
            if (member.value == *number) {
                type.WriteEnum(target, member.value);
                return true;
            }
        return wrong();
    }
    case TypeKind::DateTime:
        // Only the kind is tested here; whether the text is a date is left to the conversion
        // below.
        if (kind != JsonObjectType::String)
            return wrong();
        break;
    default:
        if (!type.IsNumber() || kind != JsonObjectType::Number)
            return wrong();
        // 1e39 for a Single lies above the float maximum of about 3.4e38, so it is refused here,
        // before the conversion.
        if (type.Kind() == TypeKind::Single || type.Kind() == TypeKind::Double) {
            const auto value = Json::ParseFloating(text);
            if (!value || !std::isfinite(*value) ||
                (type.Kind() == TypeKind::Single && std::abs(*value) > std::numeric_limits<float>::max()))
                return wrong();
        }
        break;
    }
    // The conversion of the framework's reader, into a scratch value so that a failure keeps the
    // target's default.
    const Velmora::Instance scratch = types_.CreateInstance(&type);
    if (!scratch || !Json::TryParseScalar(scratch.object.get(), type, text, kind))
        return wrong();
    type.MoveAssign(target, scratch.object.get());
    return true;
}

} // namespace Game
