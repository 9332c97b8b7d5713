#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Velmora {

class TypeRegistry;
class TypeInfo;

// What a registered type is, as far as the serializers care. Scalars are read and written through a
// pointer of the matching C++ type (see TypeRegistry::Of for the mapping).
enum class TypeKind : std::int32_t {
    Boolean = 0,
    Char = 1,
    SByte = 2,
    Byte = 3,
    Int16 = 4,
    UInt16 = 5,
    Int32 = 6,
    UInt32 = 7,
    Int64 = 8,
    UInt64 = 9,
    Single = 10,
    Double = 11,
    Decimal = 12,
    String = 13,
    DateTime = 14,
    TimeSpan = 15,
    Enumeration = 16,
    Record = 17,     // a class, structure or interface with fields
    List = 18,       // std::vector<T>
    Dictionary = 19, // std::map<K, V>
    Pointer = 20,    // std::shared_ptr<T>: an object that may be absent or of a subclass
};

// A marker or attribute on a type or a field. Tests match the exact type of the attribute.
struct Attribute {
    virtual ~Attribute() = default;
};

using AttributeList = std::vector<std::shared_ptr<const Attribute>>;

template <typename A> [[nodiscard]] const A* FindAttribute(const AttributeList& attributes) {
    for (const auto& attribute : attributes) {
        const Attribute& candidate = *attribute;
        if (typeid(candidate) == typeid(A))
            return static_cast<const A*>(&candidate);
    }
    return nullptr;
}

// A type that stored data or configuration may still name under `previousName` (with or without
// a ", Module" part; matched exactly as written).
struct FormerlyKnownAsAttribute final : Attribute {
    explicit FormerlyKnownAsAttribute(std::string name) : previousName(std::move(name)) {}
    std::string previousName;
};

// A created object: the most derived object and its registered type.
struct Instance {
    std::shared_ptr<void> object;
    const TypeInfo* type = nullptr;

    [[nodiscard]] explicit operator bool() const { return object != nullptr; }
};

// One instance field of a record, registered by member pointer in declaration order.
struct FieldInfo {
    std::string name;
    const TypeInfo* type = nullptr;
    AttributeList attributes;
    bool isPublic = true;
    // The field inside an object of its declaring type.
    std::function<void*(void*)> address;

    template <typename A> [[nodiscard]] bool Has() const { return FindAttribute<A>(attributes) != nullptr; }
    template <typename A> [[nodiscard]] const A* Get() const { return FindAttribute<A>(attributes); }
};

// A field together with the type that declares it (a base of the walked type, or the type itself).
struct FieldRef {
    const FieldInfo* field = nullptr;
    const TypeInfo* declaringType = nullptr;
};

struct EnumMember {
    std::string name;
    std::int64_t value = 0;
};

// A direct base class or implemented interface, with the pointer adjustment from the derived type.
struct BaseLink {
    const TypeInfo* type = nullptr;
    void* (*upcast)(void*) = nullptr;
};

// Element access of lists, entry access of dictionaries, object access of pointers. Plain function
// pointers generated per C++ type by TypeRegistry.
struct ListOps {
    std::size_t (*size)(const void* list) = nullptr;
    void* (*element)(void* list, std::size_t index) = nullptr;
    void (*clear)(void* list) = nullptr;
    void* (*append)(void* list) = nullptr; // a new default element at the end
};

struct DictionaryOps {
    std::size_t (*size)(const void* dictionary) = nullptr;
    void (*clear)(void* dictionary) = nullptr;
    void (*forEach)(void* dictionary,
                    const std::function<void(const void* key, void* value)>& visit) = nullptr;
    // Inserts `key` with a default value and returns the value; null when the key is present.
    void* (*insert)(void* dictionary, const void* key) = nullptr;
};

struct PointerOps {
    // The pointed-to object, upcast to nothing (most derived), and its runtime type; {} when empty.
    std::pair<void*, const TypeInfo*> (*get)(const TypeRegistry& types, const void* pointer) = nullptr;
    void (*reset)(void* pointer) = nullptr;
    // Points at `instance` (which must be the pointee type or derive from it); false when it does not.
    bool (*assign)(const TypeRegistry& types, void* pointer, const Instance& instance) = nullptr;
};

using Factory = std::function<std::shared_ptr<void>(std::span<const std::any> arguments)>;

struct FactoryInfo {
    std::vector<std::type_index> parameters;
    Factory create;
};

// The registered description of one type: its stored name, kind, fields, bases, attributes and
// factories. Built by TypeRegistry, read-only afterwards.
class TypeInfo {
public:
    [[nodiscard]] TypeKind Kind() const { return kind_; }
    // Namespace-qualified name ("Velmora.Data.DataService"; generic arguments in stored form).
    [[nodiscard]] const std::string& FullName() const { return fullName_; }
    [[nodiscard]] const std::string& Module() const { return module_; }
    // The stored type name: full name, ", ", module.
    [[nodiscard]] const std::string& StoredName() const { return storedName_; }
    [[nodiscard]] std::type_index CppType() const { return cppType_; }

    [[nodiscard]] bool IsAbstract() const { return isAbstract_; }
    [[nodiscard]] bool IsInterface() const { return isInterface_; }
    [[nodiscard]] bool IsScalar() const { return kind_ <= TypeKind::Enumeration; }
    [[nodiscard]] bool IsNumber() const { return kind_ >= TypeKind::SByte && kind_ <= TypeKind::Decimal; }
    [[nodiscard]] bool IsListOrArray() const { return kind_ == TypeKind::List; }
    [[nodiscard]] bool IsDictionary() const { return kind_ == TypeKind::Dictionary; }

    // Generic instances: the definition ("System.Collections.Generic.List`1") and the arguments.
    [[nodiscard]] const TypeInfo* GenericDefinition() const { return genericDefinition_; }
    [[nodiscard]] bool IsGenericDefinition() const { return isGenericDefinition_; }
    [[nodiscard]] const std::vector<const TypeInfo*>& GenericArguments() const { return genericArguments_; }

    // Element of a list, pointee of a pointer; key and value of a dictionary.
    [[nodiscard]] const TypeInfo* ElementType() const { return elementType_; }
    [[nodiscard]] const TypeInfo* KeyType() const { return keyType_; }
    // The record behind a pointer, or the type itself.
    [[nodiscard]] const TypeInfo& Target() const {
        return kind_ == TypeKind::Pointer ? *elementType_ : *this;
    }

    // The base class first (when there is one), then the implemented interfaces.
    [[nodiscard]] const std::vector<BaseLink>& Bases() const { return bases_; }
    [[nodiscard]] const TypeInfo* BaseType() const {
        return !bases_.empty() && !bases_.front().type->IsInterface() ? bases_.front().type : nullptr;
    }
    // Fields this type declares itself, in declaration order.
    [[nodiscard]] const std::vector<FieldInfo>& Fields() const { return fields_; }
    [[nodiscard]] const AttributeList& Attributes() const { return attributes_; }
    [[nodiscard]] const std::vector<EnumMember>& EnumMembers() const { return enumMembers_; }
    [[nodiscard]] bool IsSignedEnum() const { return enumSigned_; }

    template <typename A> [[nodiscard]] const A* Get() const { return FindAttribute<A>(attributes_); }
    template <typename A> [[nodiscard]] bool Has() const { return Get<A>() != nullptr; }
    // The attribute on this type or, failing that, on one of its bases.
    template <typename A> [[nodiscard]] const A* GetInherited() const {
        if (const auto* own = Get<A>())
            return own;
        for (const auto& base : bases_)
            if (const auto* inherited = base.type->GetInherited<A>())
                return inherited;
        return nullptr;
    }

    [[nodiscard]] const ListOps& List() const { return listOps_; }
    [[nodiscard]] const DictionaryOps& Dictionary() const { return dictionaryOps_; }
    [[nodiscard]] const PointerOps& Pointer() const { return pointerOps_; }

    // Enumeration values are read and written widened to 64 bits.
    [[nodiscard]] std::int64_t ReadEnum(const void* value) const { return readEnum_(value); }
    void WriteEnum(void* value, std::int64_t number) const { writeEnum_(value, number); }

    [[nodiscard]] bool CanCreate() const { return !factories_.empty(); }
    [[nodiscard]] const std::vector<FactoryInfo>& Factories() const { return factories_; }
    // Moves `source` into `target`, both of this type.
    void MoveAssign(void* target, void* source) const { moveAssign_(target, source); }
    // Gives `target` the value a new default instance has.
    void ResetToDefault(void* target) const { resetToDefault_(target); }

private:
    friend class TypeRegistry;
    template <typename T> friend class RecordBuilder;
    template <typename T> friend class EnumBuilder;

    explicit TypeInfo(std::type_index cppType) : cppType_(cppType) {}

    TypeKind kind_ = TypeKind::Record;
    std::string fullName_;
    std::string module_;
    std::string storedName_;
    std::type_index cppType_;
    bool isAbstract_ = false;
    bool isInterface_ = false;
    bool isGenericDefinition_ = false;
    const TypeInfo* genericDefinition_ = nullptr;
    std::vector<const TypeInfo*> genericArguments_;
    const TypeInfo* elementType_ = nullptr;
    const TypeInfo* keyType_ = nullptr;
    std::vector<BaseLink> bases_;
    std::vector<FieldInfo> fields_;
    AttributeList attributes_;
    std::vector<EnumMember> enumMembers_;
    bool enumSigned_ = true;
    std::int64_t (*readEnum_)(const void*) = nullptr;
    void (*writeEnum_)(void*, std::int64_t) = nullptr;
    ListOps listOps_;
    DictionaryOps dictionaryOps_;
    PointerOps pointerOps_;
    std::vector<FactoryInfo> factories_;
    void (*moveAssign_)(void*, void*) = nullptr;
    void (*resetToDefault_)(void*) = nullptr;
};

} // namespace Velmora
