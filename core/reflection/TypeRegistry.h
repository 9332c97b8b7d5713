#pragma once

#include "core/numbers/Decimal.h"
#include "core/reflection/TypeInfo.h"
#include "core/time/DateTime.h"

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora {

template <typename T> class RecordBuilder;
template <typename T> class EnumBuilder;

// Marks a flags enumeration: its value may be a combination of members, written as a name list.
struct FlagsAttribute final : Attribute {};

// Types by name. Every type that data or configuration may name is registered here, in module
// order, by one explicit Register...Types(TypeRegistry&) function per module, called at start-up:
// registration order is the order of GetAllTypes and GetInheritingTypes, and the first type
// registered under a name wins. Only registered types can be created from data.
//
// Stored type names are the namespace-qualified name, ", " and the module
// ("Velmora.PropertyTree, Core"); a generic instance appends a backtick, the argument count and
// each argument's stored name in its own square brackets inside one pair
// ("System.Collections.Generic.List`1[[System.Int32, mscorlib]], mscorlib"); nested types join
// with "+", arrays end in "[]".
//
// The registry is filled on the main thread before anything reads it; afterwards it is read-only
// and may be read from any thread.
class TypeRegistry {
public:
    // Modules of the types the platform itself provides (scalars, lists, dictionaries).
    static constexpr std::string_view PlatformModule = "mscorlib";
    // The module in which every class lived before the framework was split into modules: former
    // names of the form "Name, <this>" refer to it.
    static constexpr std::string_view MainCodeModule = "Rovanto";

    TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // The process's registry, filled by the start-up. Tests make their own.
    [[nodiscard]] static TypeRegistry& Global();

    // --- registration -----------------------------------------------------------------------
    template <typename T> RecordBuilder<T> Record(std::string fullName, std::string module);
    // A generic instance such as SmartProperty<int>, named from its definition and arguments.
    template <typename T>
    RecordBuilder<T> GenericRecord(const TypeInfo& definition, std::vector<const TypeInfo*> arguments);
    template <typename T> EnumBuilder<T> Enum(std::string fullName, std::string module);
    // An open generic definition ("Velmora.SmartProperty`1"): never created, named by instances.
    const TypeInfo& GenericDefinition(std::string fullName, std::string module,
                                      AttributeList attributes = {});

    // The description of T: scalars, lists, dictionaries and pointers are made on first use;
    // a record or enumeration named here before its registration is filled in when it comes.
    template <typename T> const TypeInfo& Of();
    template <typename T> [[nodiscard]] const TypeInfo* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    [[nodiscard]] const TypeInfo* Find(std::type_index type) const;

    // --- lookup by name ---------------------------------------------------------------------
    // By full name (without module), else by stored name; null when neither is registered.
    [[nodiscard]] const TypeInfo* GetType(std::string_view name) const;
    [[nodiscard]] bool TryGetType(std::string_view name, const TypeInfo*& type) const;
    [[nodiscard]] std::vector<const TypeInfo*> GetAllTypes() const;
    // Resolves current, stripped, former and generic names whose arguments carry former names.
    [[nodiscard]] const TypeInfo* GetTypeIncludingFormerNames(std::string_view typeName) const;
    // Removes ", Version=…", ", Culture=…" and ", PublicKeyToken=…" parts.
    [[nodiscard]] static std::string StripAssemblyFullyQualifiedTypeName(std::string_view typeName);

    // --- former names -----------------------------------------------------------------------
    [[nodiscard]] const std::map<std::string, std::string, std::less<>>& FormerTypeNamesMap() const {
        return formerTypeNames_;
    }
    // Maps `previousName` to the stored name of the current type. Adding a mapping that is
    // present already is a no-op; mapping the name to another type is an error.
    void AddFormerTypeName(const TypeInfo& type, std::string previousName);
    void AddFormerTypeName(std::string_view currentTypeName, std::string previousName);

    // --- instances --------------------------------------------------------------------------
    // A new instance through the factory whose parameter types match the arguments exactly;
    // empty for no type, an abstract type or no matching factory.
    [[nodiscard]] Instance CreateInstance(const TypeInfo* type,
                                          std::span<const std::any> arguments = {}) const;
    [[nodiscard]] Instance CreateInstance(std::string_view typeFullName,
                                          std::span<const std::any> arguments = {}) const;
    template <typename T, typename... Args>
    [[nodiscard]] std::shared_ptr<T> CreateInstance(Args&&... arguments) const;

    // The object seen as `to` (a base or interface of `from`, or `from` itself); null otherwise.
    [[nodiscard]] static void* Upcast(void* object, const TypeInfo& from, const TypeInfo& to);

    // --- fields and subclasses --------------------------------------------------------------
    // The element type of a list (the framework's arrays are lists); any other type is an argument
    // error, and null when that is only logged.
    [[nodiscard]] static const TypeInfo* GetArrayTypeElementType(const TypeInfo* type);
    // The type's own fields in declaration order, then those of its base class, recursively.
    [[nodiscard]] static std::vector<FieldRef> GetAllFieldsForType(const TypeInfo* type);
    // The address of a field of `object` (an object of `objectType`, most derived).
    [[nodiscard]] static void* FieldAddress(void* object, const TypeInfo& objectType, const FieldRef& field);

    struct InheritingTypesQuery {
        bool includeAbstract = false;
        bool includeInterfaces = false;
        std::string_view module;                            // only types of this module when set
        std::vector<const TypeInfo*> excludingDerivingFrom; // dropped with their subclasses
        bool includeBaseType = false;
    };
    // Registered types that derive from or implement `baseType`, in registration order.
    [[nodiscard]] std::vector<const TypeInfo*> GetInheritingTypes(const TypeInfo& baseType,
                                                                  const InheritingTypesQuery& query) const;
    [[nodiscard]] std::vector<const TypeInfo*> GetInheritingTypes(const TypeInfo& baseType) const {
        return GetInheritingTypes(baseType, InheritingTypesQuery{});
    }
    // For a generic definition: whether the type or one of its base classes is an instance of
    // it. Otherwise: whether a value of `checkedType` is a `baseType` (interfaces count).
    [[nodiscard]] static bool InheritsOrImplements(const TypeInfo& checkedType, const TypeInfo& baseType);

private:
    template <typename T> friend class RecordBuilder;
    template <typename T> friend class EnumBuilder;

    TypeInfo& Slot(std::type_index type);
    TypeInfo& NewType(std::type_index type, TypeKind kind);
    void Name(TypeInfo& type, std::string fullName, std::string module);
    void NameGenericInstance(TypeInfo& type, const TypeInfo& definition);
    void AddMarkedFormerNames(const TypeInfo& type, const std::string& previousName);
    template <typename T> void Scalar(TypeKind kind, const char* fullName);
    template <typename T> static void SetValueOps(TypeInfo& type);

    const TypeInfo* FindByStoredName(std::string_view storedName) const;
    const TypeInfo* LookUp(std::string_view name, bool hasModule) const;
    const TypeInfo* TryGetFormerType(std::string_view fullTypeName, std::string_view moduleName,
                                     int depth) const;
    const TypeInfo* TryMappingGenericType(std::string_view nameWithModule, std::string_view genericPart,
                                          int depth) const;
    const TypeInfo* Resolve(std::string_view typeName, int depth) const;

    std::deque<TypeInfo> types_;
    std::vector<const TypeInfo*> order_; // named types in registration order
    std::unordered_map<std::type_index, TypeInfo*> byCppType_;
    std::unordered_map<std::string, const TypeInfo*> byFullName_;
    std::unordered_map<std::string, const TypeInfo*> byStoredName_;
    std::map<std::string, std::string, std::less<>> formerTypeNames_;
    std::deque<TypeInfo> definitions_;
};

namespace Reflection {

template <typename T> struct IsVector : std::false_type {};
template <typename T, typename A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T> struct IsMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <typename T> struct IsSharedPtr : std::false_type {};
template <typename T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <typename T>
constexpr bool IsBuiltInScalar =
    std::is_same_v<T, bool> || std::is_same_v<T, char16_t> || std::is_same_v<T, std::int8_t> ||
    std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint16_t> ||
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, std::uint64_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;

template <typename... Args, std::size_t... I>
bool Matches(std::span<const std::any> arguments, std::index_sequence<I...>) {
    return ((arguments[I].type() == typeid(Args)) && ...);
}

} // namespace Reflection

// Describes a record (class, structure or interface) while it is registered.
template <typename T> class RecordBuilder {
public:
    RecordBuilder(TypeRegistry& registry, TypeInfo& type) : registry_(registry), type_(type) {}

    // The base class; registered before this type.
    template <typename B> RecordBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        AddBase<B>(false);
        return *this;
    }
    template <typename I> RecordBuilder& Implements() {
        static_assert(std::is_base_of_v<I, T>);
        AddBase<I>(true);
        return *this;
    }
    RecordBuilder& Interface() {
        type_.isInterface_ = true;
        type_.isAbstract_ = true;
        return *this;
    }
    RecordBuilder& Abstract() {
        type_.isAbstract_ = true;
        return *this;
    }
    // A field, in declaration order, with its markers.
    template <typename M, typename... Attributes>
    RecordBuilder& Field(std::string name, M T::*member, Attributes... attributes) {
        return AddField(std::move(name), member, true,
                        AttributeList{MakeAttribute(std::move(attributes))...});
    }
    template <typename M, typename... Attributes>
    RecordBuilder& NonPublicField(std::string name, M T::*member, Attributes... attributes) {
        return AddField(std::move(name), member, false,
                        AttributeList{MakeAttribute(std::move(attributes))...});
    }
    template <typename A> RecordBuilder& With(A attribute) {
        if constexpr (std::is_same_v<A, FormerlyKnownAsAttribute>)
            return FormerlyKnownAs(std::move(attribute.previousName));
        type_.attributes_.push_back(std::make_shared<const A>(std::move(attribute)));
        return *this;
    }
    RecordBuilder& FormerlyKnownAs(std::string previousName) {
        type_.attributes_.push_back(std::make_shared<const FormerlyKnownAsAttribute>(previousName));
        registry_.AddMarkedFormerNames(type_, previousName);
        return *this;
    }
    // A factory with arguments of exactly these types (the one without arguments is implicit).
    template <typename... Args> RecordBuilder& ConstructibleFrom() {
        type_.factories_.push_back(
            FactoryInfo{{std::type_index(typeid(Args))...},
                        [](std::span<const std::any> arguments) -> std::shared_ptr<void> {
                            return [&]<std::size_t... I>(std::index_sequence<I...>) {
                                return std::make_shared<T>(std::any_cast<const Args&>(arguments[I])...);
                            }
                            (std::index_sequence_for<Args...>{});
                        }});
        return *this;
    }

    [[nodiscard]] const TypeInfo& Type() const { return type_; }
    operator const TypeInfo&() const { return type_; }

private:
    template <typename A> static std::shared_ptr<const Attribute> MakeAttribute(A attribute) {
        return std::make_shared<const A>(std::move(attribute));
    }
    template <typename B> void AddBase(bool isInterface) {
        const TypeInfo& base = registry_.Of<B>();
        BaseLink link{&base, [](void* object) -> void* {
                          return static_cast<B*>(static_cast<T*>(object));
                      }};
        if (isInterface || type_.bases_.empty())
            type_.bases_.push_back(link);
        else
            type_.bases_.insert(type_.bases_.begin(), link);
    }
    template <typename M>
    RecordBuilder& AddField(std::string name, M T::*member, bool isPublic, AttributeList attributes) {
        FieldInfo field;
        field.name = std::move(name);
        field.type = &registry_.Of<M>();
        field.attributes = std::move(attributes);
        field.isPublic = isPublic;
        field.address = [member](void* object) -> void* {
            return &(static_cast<T*>(object)->*member);
        };
        type_.fields_.push_back(std::move(field));
        return *this;
    }

    TypeRegistry& registry_;
    TypeInfo& type_;
};

template <typename T> class EnumBuilder {
public:
    EnumBuilder(TypeRegistry& registry, TypeInfo& type) : registry_(registry), type_(type) {}

    EnumBuilder& Member(std::string name, T value) {
        type_.enumMembers_.push_back({std::move(name), static_cast<std::int64_t>(value)});
        return *this;
    }
    EnumBuilder& Flags() { return With(FlagsAttribute{}); }
    template <typename A> EnumBuilder& With(A attribute) {
        type_.attributes_.push_back(std::make_shared<const A>(std::move(attribute)));
        return *this;
    }
    EnumBuilder& FormerlyKnownAs(std::string previousName) {
        type_.attributes_.push_back(std::make_shared<const FormerlyKnownAsAttribute>(previousName));
        registry_.AddMarkedFormerNames(type_, previousName);
        return *this;
    }
    [[nodiscard]] const TypeInfo& Type() const { return type_; }
    operator const TypeInfo&() const { return type_; }

private:
    TypeRegistry& registry_;
    TypeInfo& type_;
};

// --- templates ---------------------------------------------------------------------------------

template <typename T> void TypeRegistry::SetValueOps(TypeInfo& type) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        if (type.factories_.empty() || !type.factories_.front().parameters.empty())
            type.factories_.insert(type.factories_.begin(),
                                   FactoryInfo{{}, [](std::span<const std::any>) -> std::shared_ptr<void> {
                                                   return std::make_shared<T>();
                                               }});
        if constexpr (std::is_move_assignable_v<T>) {
            type.moveAssign_ = [](void* target, void* source) {
                *static_cast<T*>(target) = std::move(*static_cast<T*>(source));
            };
            type.resetToDefault_ = [](void* target) {
                *static_cast<T*>(target) = T{};
            };
        }
    }
}

template <typename T> RecordBuilder<T> TypeRegistry::Record(std::string fullName, std::string module) {
    static_assert(std::is_class_v<T>);
    TypeInfo& type = Slot(typeid(T));
    type.kind_ = TypeKind::Record;
    type.isAbstract_ = std::is_abstract_v<T>;
    SetValueOps<T>(type);
    Name(type, std::move(fullName), std::move(module));
    return RecordBuilder<T>(*this, type);
}

template <typename T>
RecordBuilder<T> TypeRegistry::GenericRecord(const TypeInfo& definition,
                                             std::vector<const TypeInfo*> arguments) {
    static_assert(std::is_class_v<T>);
    TypeInfo& type = Slot(typeid(T));
    type.kind_ = TypeKind::Record;
    type.isAbstract_ = std::is_abstract_v<T>;
    type.genericDefinition_ = &definition;
    type.genericArguments_ = std::move(arguments);
    SetValueOps<T>(type);
    NameGenericInstance(type, definition);
    return RecordBuilder<T>(*this, type);
}

template <typename T> EnumBuilder<T> TypeRegistry::Enum(std::string fullName, std::string module) {
    static_assert(std::is_enum_v<T>);
    TypeInfo& type = Slot(typeid(T));
    type.kind_ = TypeKind::Enumeration;
    using U = std::underlying_type_t<T>;
    type.enumSigned_ = std::is_signed_v<U>;
    type.readEnum_ = [](const void* value) {
        return static_cast<std::int64_t>(static_cast<U>(*static_cast<const T*>(value)));
    };
    type.writeEnum_ = [](void* value, std::int64_t number) {
        *static_cast<T*>(value) = static_cast<T>(static_cast<U>(number));
    };
    SetValueOps<T>(type);
    Name(type, std::move(fullName), std::move(module));
    return EnumBuilder<T>(*this, type);
}

template <typename T> const TypeInfo& TypeRegistry::Of() {
    if (const auto found = byCppType_.find(typeid(T)); found != byCppType_.end())
        return *found->second;
    if constexpr (Reflection::IsVector<T>::value) {
        using E = typename T::value_type;
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> has no element addresses");
        const TypeInfo& element = Of<E>();
        TypeInfo& type = NewType(typeid(T), TypeKind::List);
        type.elementType_ = &element;
        type.genericArguments_ = {&element};
        type.listOps_ = ListOps{
            [](const void* list) { return static_cast<const T*>(list)->size(); },
            [](void* list, std::size_t index) -> void* { return &(*static_cast<T*>(list))[index]; },
            [](void* list) { static_cast<T*>(list)->clear(); },
            [](void* list) -> void* { return &static_cast<T*>(list)->emplace_back(); },
        };
        SetValueOps<T>(type);
        NameGenericInstance(type, *GetType("System.Collections.Generic.List`1"));
        return type;
    } else if constexpr (Reflection::IsMap<T>::value) {
        using K = typename T::key_type;
        using V = typename T::mapped_type;
        const TypeInfo& key = Of<K>();
        const TypeInfo& value = Of<V>();
        TypeInfo& type = NewType(typeid(T), TypeKind::Dictionary);
        type.keyType_ = &key;
        type.elementType_ = &value;
        type.genericArguments_ = {&key, &value};
        type.dictionaryOps_ = DictionaryOps{
            [](const void* dictionary) { return static_cast<const T*>(dictionary)->size(); },
            [](void* dictionary) { static_cast<T*>(dictionary)->clear(); },
            [](void* dictionary, const std::function<void(const void*, void*)>& visit) {
                for (auto& [k, v] : *static_cast<T*>(dictionary))
                    visit(&k, &v);
            },
            [](void* dictionary, const void* k) -> void* {
                auto [at, inserted] = static_cast<T*>(dictionary)->try_emplace(*static_cast<const K*>(k));
                return inserted ? &at->second : nullptr;
            },
        };
        SetValueOps<T>(type);
        NameGenericInstance(type, *GetType("System.Collections.Generic.Dictionary`2"));
        return type;
    } else if constexpr (Reflection::IsSharedPtr<T>::value) {
        using P = typename T::element_type;
        const TypeInfo& pointee = Of<P>();
        TypeInfo& type = NewType(typeid(T), TypeKind::Pointer);
        type.elementType_ = &pointee;
        type.pointerOps_ = PointerOps{
            [](const TypeRegistry& types, const void* pointer) -> std::pair<void*, const TypeInfo*> {
                const T& held = *static_cast<const T*>(pointer);
                if (!held)
                    return {nullptr, nullptr};
                if constexpr (std::is_polymorphic_v<P>) {
                    const P& object = *held;
                    if (const TypeInfo* runtime = types.Find(typeid(object)))
                        return {dynamic_cast<void*>(held.get()), runtime};
                }
                return {const_cast<std::remove_const_t<P>*>(held.get()), types.Find(typeid(P))};
            },
            [](void* pointer) { static_cast<T*>(pointer)->reset(); },
            [](const TypeRegistry& types, void* pointer, const Instance& instance) {
                const TypeInfo* target = types.Find(typeid(P));
                void* object = instance ? Upcast(instance.object.get(), *instance.type, *target) : nullptr;
                if (object == nullptr)
                    return false;
                *static_cast<T*>(pointer) = T(instance.object, static_cast<P*>(object));
                return true;
            },
        };
        SetValueOps<T>(type);
        type.fullName_ = pointee.fullName_;
        type.module_ = pointee.module_;
        type.storedName_ = pointee.storedName_;
        return type;
    } else {
        static_assert(std::is_class_v<T> || std::is_enum_v<T> || Reflection::IsBuiltInScalar<T>,
                      "no scalar type of the format maps to this C++ type");
        // Built-in scalars are found above; records and enumerations are named later by Record<T>()
        // or Enum<T>().
        return Slot(typeid(T));
    }
}

template <typename T, typename... Args>
std::shared_ptr<T> TypeRegistry::CreateInstance(Args&&... arguments) const {
    const TypeInfo* type = Find<T>();
    const std::any packed[] = {std::any(std::forward<Args>(arguments))..., std::any()};
    const Instance instance = CreateInstance(type, std::span<const std::any>(packed, sizeof...(Args)));
    if (!instance)
        return nullptr;
    return std::shared_ptr<T>(instance.object, static_cast<T*>(instance.object.get()));
}

} // namespace Velmora
