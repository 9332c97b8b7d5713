/*
 * Turns a reflected value into JSON text appended to one string. Serialize finds out whether the
 * root object can supply generic data, then a single Writer walks the value: Member writes a key,
 * Value handles scalars and follows pointers, and Composite chooses between trees, custom
 * serialization, dictionaries, lists and records, which lead back into Value or Member. Fields
 * marked as generic objects branch off into Generic, which reads them from the provider's property
 * tree instead of the object. The walk shares the output string and a slash-separated field path,
 * and that path must match the current position whenever the provider is asked for data.
 * GetSerializableFields decides which fields take part in both routes.
 */
#include "core/json/JsonSerializer.h"

#include "core/json/ICustomJsonSerialization.h"
#include "core/json/IGenericDataProvider.h"
#include "core/json/JsonAttributes.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonScalar.h"
#include "core/json/JsonText.h"
#include "core/logging/Log.h"

#include <algorithm>
#include <tuple>

namespace Velmora::Serialization::Json {
namespace {

// Types are compared for equality, so an attribute whose class merely derives from a listed one
// does not count as a match.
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

// Holds references to the output, the registry and the options, so all three must outlive it. The
// path starts empty, which makes the value given to the first Member call the root.
class Writer {
public:
    // The two registry lookups are done once here and may give null when the type is not
    // registered; Composite checks for null before using either.
    Writer(std::string& out, const TypeRegistry& types, const JsonSerializer::Options& options,
           IGenericDataProvider* provider)
        : out_(out), types_(types), options_(options), provider_(provider),
          custom_(types.Find<ICustomJsonSerialization>()), tree_(types.Find<PropertyTree>()) {}

    // The member `key` (or the bare value for an empty key); false when it is left out.
    bool Member(std::string_view key, const void* value, const TypeInfo& type, const FieldInfo* field) {
        // The root is written with a null field, so it never takes this branch, and Member can
        // return false only for a record's field.
        if (field != nullptr && field->Has<GenericObjectAttribute>()) {
            // Nothing has been appended at this point, so on false the caller has only its own
            // separator to take back.
            if (provider_ == nullptr) {
                Log::ErrorFormat("Could not serialize generic data of the {0}", type.FullName());
                return false;
            }
            Key(key);
            // Object has already added this field's name to path_, so the path names the field
            // itself and not the record that holds it.
            const auto node = provider_->GetGenericData(path_);
            Generic(node.get(), type, field);
            return true;
        }
        Key(key);
        Value(value, type, field);
        return true;
    }

private:
    void Key(std::string_view key) {
        if (key.empty())
            return;
        if (key.find('"') == std::string_view::npos)
            out_.append("\"").append(key).append("\":");
        else
            out_.append(key).push_back(':');
    }

    // The field path from the root, for the generic data: field names, and indices in sequences.
    class Deeper {
    public:
        // The old length is taken before the separator is added, so the destructor removes both:
        // "a" becomes "a/3" and shrinks back to "a". The part is copied into the path, so a
        // temporary string may be passed.
        Deeper(std::string& path, std::string_view part) : path_(path), size_(path.size()) {
            if (!path_.empty())
                path_.push_back('/');
            path_.append(part);
        }
        // Cutting back to a remembered length is right only if scopes end in reverse order of
        // creation, as nested locals do.
        ~Deeper() { path_.resize(size_); }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;

    private:
        std::string& path_;
        std::size_t size_;
    };

    // A value held in the generic data rather than in the object: scalars as the node's
    // "core_InstanceValue" (empty: the type's default), sequences and dictionaries entry by entry
    // from the node's sub-trees, objects as the type the node names with their fields from its
    // sub-trees of the same names. A missing node, or an object node naming no type, is null.
    void Generic(const PropertyTree* node, const TypeInfo& type, const FieldInfo* field) {
        // Scalars are handled before the null check below, so a scalar without a node is written
        // as its default value and not as null.
        if (type.IsScalar()) {
            // The new instance supplies the default. It is overwritten only when the node has a
            // non-empty stored text, and a text that does not convert leaves the type's zero
            // value.
            const Instance value = types_.CreateInstance(&type);
            if (!value) {
                Log::ErrorFormat("Unable to serialize generic object object {0} of type {1}", path_,
                                 type.FullName());
                out_.append("null");
                return;
            }
            if (node != nullptr)
                if (const auto* cell = node->Properties().Find(JsonSerializer::EncodedValueKey);
                    cell != nullptr && *cell && !(*cell)->Value().empty())
                    (void)TryParseScalar(value.object.get(), type, (*cell)->Value(),
                                         JsonParser::KindOf(**cell));
            // The field is passed on so that its as-string attribute applies to generic scalars
            // too.
            Value(value.object.get(), type, field);
            return;
        }
        if (node == nullptr) {
            out_.append("null");
            return;
        }
        if (type.Kind() == TypeKind::List || type.Kind() == TypeKind::Dictionary) {
            const bool list = type.Kind() == TypeKind::List;
            out_.push_back(list ? '[' : '{');
            bool first = true;
            // Entries are written in the order of the sub-trees. For a list the sub-tree keys
            // serve only as path parts and do not appear in the output.
            for (const auto& [key, sub] : node->PropertyTrees()) {
                if (!first)
                    out_.push_back(',');
                first = false;
                if (!list) {
                    Quoted(key);
                    out_.push_back(':');
                }
                const Deeper deeper(path_, key);
                Generic(sub.get(), *type.ElementType(), nullptr);
            }
            out_.push_back(list ? ']' : '}');
            return;
        }
        const auto* named = node->Properties().Find(JsonSerializer::EncodedTypeKey);
        if (named == nullptr || !*named || (*named)->Value().empty()) {
            out_.append("null");
            return;
        }
        // A name that resolves to no type falls back to the declared target, so the fields can
        // still be listed.
        const TypeInfo* runtime = types_.GetTypeIncludingFormerNames((*named)->Value());
        if (runtime == nullptr)
            runtime = &type.Target();
        out_.push_back('{');
        out_.append("\"").append(JsonSerializer::EncodedTypeKey).append("\":");
        // The name is written as the node stores it, even if it was resolved as a former name or
        // not at all.
        Quoted((*named)->Value());
        for (const FieldRef& member :
             JsonSerializer::GetSerializableFields(*runtime, options_.dontSerializeFieldAttributesTypes)) {
            // No first-member test is needed, because the type member has already been written.
            out_.push_back(',');
            const auto* alias = member.field->Get<SerializeToJsonAsAttribute>();
            Key(alias != nullptr ? std::string_view(alias->Alias) : std::string_view(member.field->name));
            // The alias affects only the output key. The path and the sub-tree lookup use the
            // field's real name.
            const Deeper deeper(path_, member.field->name);
            const auto* sub = node->PropertyTrees().Find(member.field->name);
            Generic(sub != nullptr ? sub->get() : nullptr, *member.field->type, member.field);
        }
        out_.push_back('}');
    }

    // `typedElement`: an element or dictionary value whose declared type is abstract, so that only
    // the type member tells what to create when it is read back.
    void Value(const void* value, const TypeInfo& type, const FieldInfo* field, bool typedElement = false) {
        // The object is written by its runtime type, not the declared one. It goes straight to
        // Composite, past the scalar cases below.
        if (type.Kind() == TypeKind::Pointer) {
            const auto [object, runtime] = type.Pointer().get(types_, value);
            if (object == nullptr) {
                out_.append("null");
                return;
            }
            Composite(object, *runtime, field, typedElement);
            return;
        }
        // Elements and dictionary values arrive with a null field, so an as-string attribute on
        // the containing field does not reach them.
        const bool asString = field != nullptr && field->Has<SerializeToJsonAsStringAttribute>();
        switch (type.Kind()) {
        case TypeKind::String:
            Quoted(*static_cast<const std::string*>(value));
            return;
        case TypeKind::Enumeration:
            // The attribute may sit on the field or on the enumeration type. With it, a member B
            // of value 2 is written as "B", otherwise as 2.
            if (asString || type.Has<SerializeToJsonAsStringAttribute>())
                Quoted(ScalarText(value, type, true));
            else
                out_.append(ScalarText(value, type, false));
            return;
        case TypeKind::Char:
            // As text a code of 0 to 9 would read back as a digit: such characters are written as
            // themselves.
            if (asString && *static_cast<const char16_t*>(value) < 10) {
                // Code 5 written as "5" would be read back as the character '5', whose code is 53.
                // The cast to char loses nothing, since the code is below 10.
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
        // These texts contain colons and are not JSON numbers, so they are quoted whatever the
        // field's attributes say.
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
        // Types are compared by address, so this relies on the registry handing out the same
        // TypeInfo object for the type.
        if (tree_ != nullptr && &runtime == tree_) {
            JsonParser::AppendJson(out_, *static_cast<const PropertyTree*>(object));
            return;
        }
        // Tested before the container kinds, so a list or dictionary type that implements the
        // interface writes its own tree and not its entries.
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
        // A list type with the direct attribute skips this branch and is written by Object, as its
        // fields and not its elements.
        if (runtime.Kind() == TypeKind::List && !runtime.Has<SerializeToJsonDirectlyAttribute>()) {
            out_.push_back('[');
            const ListOps& list = runtime.List();
            const std::size_t size = list.size(object);
            // Depends on the declared element type, so it is worked out once for the whole list.
            const bool typed = IsAbstractOrInterface(*runtime.ElementType());
            for (std::size_t i = 0; i < size; ++i) {
                if (i > 0)
                    out_.push_back(',');
                const Deeper deeper(path_, std::to_string(i));
                Value(list.element(object, i), *runtime.ElementType(), nullptr, typed);
            }
            out_.push_back(']');
            return;
        }
        Object(object, runtime, field, typedElement);
    }

    void Dictionary(void* dictionary, const TypeInfo& type) {
        const TypeInfo& key = *type.KeyType();
        // Checked before the brace is opened, so a refused dictionary becomes a complete null
        // value.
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
            // Enumeration keys are written by name regardless of attributes, unlike enumeration
            // values. Every key is quoted, so an integer key 7 becomes "7", and the same text is
            // the path part.
            const std::string keyText = ScalarText(k, key, true);
            Quoted(keyText);
            out_.push_back(':');
            const Deeper deeper(path_, keyText);
            Value(v, *type.ElementType(), nullptr, typed);
        });
        out_.push_back('}');
    }

    // Decides whether a record starts with its type name. A root has neither a field nor the
    // element flag, so it gets the name only through an attribute on its own or an inherited type.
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
        // A field declared as a list gets here only when its type has the direct attribute, since
        // Composite writes other lists as arrays.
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
            // Marks the length before the comma. After {"a":1 the mark is 6, and a left-out member
            // cuts the text back to those 6 characters.
            const std::size_t mark = out_.size();
            if (!first)
                out_.push_back(',');
            const auto* alias = member.field->Get<SerializeToJsonAsAttribute>();
            const void* address = TypeRegistry::FieldAddress(object, runtime, member);
            // Must be in place before Member runs, because Member asks the provider for the data
            // at path_.
            const Deeper deeper(path_, member.field->name);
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
    // Not owned; null when the root object does not implement the provider interface, and generic
    // fields are then logged and left out.
    IGenericDataProvider* provider_;
    // Empty at the root and changed only through Deeper, giving for example "items/0/name".
    std::string path_;
    const TypeInfo* custom_;
    const TypeInfo* tree_;
};

} // namespace

// For a pointer type, `value` is the address of the pointer, not of the object. With a key the
// result is a bare member such as "a":5, without enclosing braces.
std::string JsonSerializer::Serialize(const void* value, const TypeInfo& type, std::string_view key,
                                      const TypeRegistry& types, const Options& options) {
    // A root that keeps generic data is its provider for the whole write.
    IGenericDataProvider* provider = nullptr;
    if (const TypeInfo* providerType = types.Find<IGenericDataProvider>()) {
        void* object = const_cast<void*>(value);
        const TypeInfo* runtime = &type;
        // A pointer root is followed to its object, so the provider is recognised by the runtime
        // type even when the declared type does not implement the interface.
        if (type.Kind() == TypeKind::Pointer)
            std::tie(object, runtime) = type.Pointer().get(types, value);
        // A null root pointer simply leaves no provider, and the writer then outputs null.
        if (object != nullptr && runtime != nullptr &&
            TypeRegistry::InheritsOrImplements(*runtime, *providerType))
            provider =
                static_cast<IGenericDataProvider*>(TypeRegistry::Upcast(object, *runtime, *providerType));
    }
    std::string out;
    Writer(out, types, options, provider).Member(key, value, type, nullptr);
    return out;
}

// Used for records read from objects and from generic data alike, so both give the same fields in
// the same order for a type.
std::vector<FieldRef> JsonSerializer::GetSerializableFields(const TypeInfo& type,
                                                            const std::vector<std::type_index>& ignore) {
    std::vector<FieldRef> fields;
    for (const FieldRef& candidate : TypeRegistry::GetAllFieldsForType(&type)) {
        const FieldInfo& field = *candidate.field;
        const bool dont = field.Has<DontSerializeToJsonAttribute>();
        const bool force = field.Has<SerializeToJsonAttribute>();
        // Public fields are in unless excluded, and the force attribute overrides only
        // NonSerializedAttribute. Other fields are out unless SerializeFieldAttribute or the force
        // attribute lets them in. DontSerializeToJsonAttribute wins in both cases.
        if (field.isPublic) {
            if (dont || (field.Has<NonSerializedAttribute>() && !force))
                continue;
        } else if (!(field.Has<SerializeFieldAttribute>() || force) || dont) {
            continue;
        }
        // Applied last, so an ignored attribute type removes even a field that was forced in.
        if (!ignore.empty() && HasAnyOf(field.attributes, ignore))
            continue;
        fields.push_back(candidate);
    }
    return fields;
}

} // namespace Velmora::Serialization::Json
