#include "core/json/JsonSerializer.h"

#include "core/json/ICustomJsonSerialization.h"
#include "core/json/JsonAttributes.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonScalar.h"
#include "core/json/JsonText.h"
#include "core/logging/Log.h"

#include <algorithm>

namespace Velmora::Serialization::Json {
namespace {

bool HasAnyOf(const AttributeList& attributes, const std::vector<std::type_index>& ignore) {
    return std::any_of(attributes.begin(), attributes.end(), [&](const auto& attribute) {
        const Attribute& marker = *attribute;
        return std::find(ignore.begin(), ignore.end(), std::type_index(typeid(marker))) != ignore.end();
    });
}

bool IsAbstractOrInterface(const TypeInfo& type) {
    const TypeInfo& target = type.Target();
    return target.IsAbstract() || target.IsInterface();
}

class Writer {
public:
    Writer(std::string& out, const TypeRegistry& types, const JsonSerializer::Options& options)
        : out_(out), types_(types), options_(options), custom_(types.Find<ICustomJsonSerialization>()),
          tree_(types.Find<PropertyTree>()) {}

    // The member `key` (or the bare value for an empty key); false when it is left out.
    bool Member(std::string_view key, const void* value, const TypeInfo& type, const FieldInfo* field) {
        if (field != nullptr && field->Has<GenericObjectAttribute>()) {
            // Generic data lives in a configuration node's own tree; plain objects have none.
            Log::ErrorFormat("Could not serialize generic data of the {0}", type.FullName());
            return false;
        }
        if (!key.empty()) {
            if (key.find('"') == std::string_view::npos)
                out_.append("\"").append(key).append("\":");
            else
                out_.append(key).push_back(':');
        }
        Value(value, type, field);
        return true;
    }

private:
    // `typedElement`: an element or dictionary value whose declared type is abstract, so that only
    // the type member tells what to create when it is read back.
    void Value(const void* value, const TypeInfo& type, const FieldInfo* field, bool typedElement = false) {
        if (type.Kind() == TypeKind::Pointer) {
            const auto [object, runtime] = type.Pointer().get(types_, value);
            if (object == nullptr) {
                out_.append("null");
                return;
            }
            Composite(object, *runtime, field, typedElement);
            return;
        }
        const bool asString = field != nullptr && field->Has<SerializeToJsonAsStringAttribute>();
        switch (type.Kind()) {
        case TypeKind::String:
            Quoted(*static_cast<const std::string*>(value));
            return;
        case TypeKind::Enumeration:
            if (asString || type.Has<SerializeToJsonAsStringAttribute>())
                Quoted(ScalarText(value, type, true));
            else
                out_.append(ScalarText(value, type, false));
            return;
        case TypeKind::Char:
            // As text a code of 0 to 9 would read back as a digit: such characters are written as
            // themselves.
            if (asString && *static_cast<const char16_t*>(value) < 10) {
                Quoted(std::string(1, static_cast<char>(*static_cast<const char16_t*>(value))));
                return;
            }
            [[fallthrough]];
        case TypeKind::Boolean:
        case TypeKind::SByte:
        case TypeKind::Byte:
        case TypeKind::Int16:
        case TypeKind::UInt16:
        case TypeKind::Int32:
        case TypeKind::UInt32:
        case TypeKind::Int64:
        case TypeKind::UInt64:
        case TypeKind::Single:
        case TypeKind::Double:
        case TypeKind::Decimal:
            if (asString)
                Quoted(ScalarText(value, type, false));
            else
                out_.append(ScalarText(value, type, false));
            return;
        case TypeKind::DateTime:
        case TypeKind::TimeSpan:
            Quoted(ScalarText(value, type, false));
            return;
        default:
            Composite(const_cast<void*>(value), type, field, typedElement);
            return;
        }
    }

    // A property tree, a custom-serialized object, a dictionary, a list or a record.
    void Composite(void* object, const TypeInfo& runtime, const FieldInfo* field, bool typedElement) {
        if (tree_ != nullptr && &runtime == tree_) {
            JsonParser::AppendJson(out_, *static_cast<const PropertyTree*>(object));
            return;
        }
        if (custom_ != nullptr && TypeRegistry::InheritsOrImplements(runtime, *custom_)) {
            const auto* custom =
                static_cast<const ICustomJsonSerialization*>(TypeRegistry::Upcast(object, runtime, *custom_));
            const auto tree = custom->Serialize();
            if (tree)
                JsonParser::AppendJson(out_, *tree);
            else
                out_.append("null");
            return;
        }
        if (runtime.Kind() == TypeKind::Dictionary) {
            Dictionary(object, runtime);
            return;
        }
        if (runtime.Kind() == TypeKind::List && !runtime.Has<SerializeToJsonDirectlyAttribute>()) {
            out_.push_back('[');
            const ListOps& list = runtime.List();
            const std::size_t size = list.size(object);
            const bool typed = IsAbstractOrInterface(*runtime.ElementType());
            for (std::size_t i = 0; i < size; ++i) {
                if (i > 0)
                    out_.push_back(',');
                Value(list.element(object, i), *runtime.ElementType(), nullptr, typed);
            }
            out_.push_back(']');
            return;
        }
        Object(object, runtime, field, typedElement);
    }

    void Dictionary(void* dictionary, const TypeInfo& type) {
        const TypeInfo& key = *type.KeyType();
        if (!key.IsScalar()) {
            Log::ErrorFormat("Type {0} can't be used as a key in serialized dictionary!", key.FullName());
            out_.append("null");
            return;
        }
        out_.push_back('{');
        bool first = true;
        const bool typed = IsAbstractOrInterface(*type.ElementType());
        type.Dictionary().forEach(dictionary, [&](const void* k, void* v) {
            if (!first)
                out_.push_back(',');
            first = false;
            Quoted(ScalarText(k, key, true));
            out_.push_back(':');
            Value(v, *type.ElementType(), nullptr, typed);
        });
        out_.push_back('}');
    }

    bool ShouldEncodeInstanceType(const FieldInfo* field, const TypeInfo& runtime, bool typedElement) const {
        if (typedElement || runtime.GetInherited<EncodeInstanceTypeToJsonAttribute>() != nullptr)
            return true;
        if (field == nullptr)
            return false;
        if (field->Has<EncodeInstanceTypeToJsonAttribute>() || field->Has<GenericObjectAttribute>())
            return true;
        const TypeInfo& declared = *field->type;
        if (IsAbstractOrInterface(declared))
            return true;
        return declared.Kind() == TypeKind::List && IsAbstractOrInterface(*declared.ElementType());
    }

    void Object(void* object, const TypeInfo& runtime, const FieldInfo* field, bool typedElement) {
        out_.push_back('{');
        bool first = true;
        if (ShouldEncodeInstanceType(field, runtime, typedElement)) {
            out_.append("\"").append(JsonSerializer::EncodedTypeKey).append("\":");
            Quoted(runtime.StoredName());
            first = false;
        }
        for (const FieldRef& member :
             JsonSerializer::GetSerializableFields(runtime, options_.dontSerializeFieldAttributesTypes)) {
            const std::size_t mark = out_.size();
            if (!first)
                out_.push_back(',');
            const auto* alias = member.field->Get<SerializeToJsonAsAttribute>();
            const void* address = TypeRegistry::FieldAddress(object, runtime, member);
            if (Member(alias != nullptr ? std::string_view(alias->Alias)
                                        : std::string_view(member.field->name),
                       address, *member.field->type, member.field))
                first = false;
            else
                out_.resize(mark); // a member left out leaves no separator behind
        }
        out_.push_back('}');
    }

    void Quoted(std::string_view text) {
        out_.push_back('"');
        AppendEscaped(out_, text);
        out_.push_back('"');
    }

    std::string& out_;
    const TypeRegistry& types_;
    const JsonSerializer::Options& options_;
    const TypeInfo* custom_;
    const TypeInfo* tree_;
};

} // namespace

std::string JsonSerializer::Serialize(const void* value, const TypeInfo& type, std::string_view key,
                                      const TypeRegistry& types, const Options& options) {
    std::string out;
    Writer(out, types, options).Member(key, value, type, nullptr);
    return out;
}

std::vector<FieldRef> JsonSerializer::GetSerializableFields(const TypeInfo& type,
                                                            const std::vector<std::type_index>& ignore) {
    std::vector<FieldRef> fields;
    for (const FieldRef& candidate : TypeRegistry::GetAllFieldsForType(&type)) {
        const FieldInfo& field = *candidate.field;
        const bool dont = field.Has<DontSerializeToJsonAttribute>();
        const bool force = field.Has<SerializeToJsonAttribute>();
        if (field.isPublic) {
            if (dont || (field.Has<NonSerializedAttribute>() && !force))
                continue;
        } else if (!(field.Has<SerializeFieldAttribute>() || force) || dont) {
            continue;
        }
        if (!ignore.empty() && HasAnyOf(field.attributes, ignore))
            continue;
        fields.push_back(candidate);
    }
    return fields;
}

} // namespace Velmora::Serialization::Json
