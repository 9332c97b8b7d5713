/*
 * Keeps descriptions of C++ types under the names that stored data uses, and turns such names back
 * into types, new objects and field addresses. Registration puts the descriptions into two deques,
 * whose elements stay in place as they grow, and indexes them by C++ type, full name and stored
 * name. Name resolution tries the name indexes first, then the former-name map, then rewrites
 * generic arguments and starts again with the rewritten name. The constructor adds the scalars and
 * the open list and dictionary definitions first, because container names are built from them.
 */
#include "core/reflection/TypeRegistry.h"

#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"
#include "core/reflection/FormerTypeNames.h"

#include <algorithm>
#include <regex>

namespace Velmora {
namespace {

// Generic names nest their arguments; a chain of remappings deeper than this is a loop.
constexpr int MaxResolveDepth = 32;

// The result points into the caller's text and must not outlive it. The cast is needed because
// std::isspace is undefined for negative values, which a plain char may hold.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Splits "Name, Module" at its last comma; a comma at the very start does not count.
std::pair<std::string_view, std::string_view> SplitModule(std::string_view name) {
    // Commas inside generic arguments come before the module's comma, so "Box`1[[A, M]], Core"
    // gives "Box`1[[A, M]]" and "Core". Without an outer module the cut falls inside the brackets,
    // which is why Resolve tests the whole name for a trailing "]]".
    const auto comma = name.rfind(',');
    if (comma == std::string_view::npos || comma == 0)
        return {name, {}};
    return {name.substr(0, comma), Trim(name.substr(comma + 1))};
}

// "Base, Module" + "`1[[...]]" -> "Base`1[[...]], Module".
std::string CreateGenericTypeName(std::string_view currentName, std::string_view genericPart) {
    const auto [typePart, module] = SplitModule(currentName);
    // Cutting at the first backtick replaces any argument list already present: "Box`1[[A, M]],
    // Core" with "`1[[B, M]]" becomes "Box`1[[B, M]], Core". Without a backtick, find returns npos
    // and the whole name is kept.
    std::string name(typePart.substr(0, typePart.find('`')));
    name.append(genericPart);
    if (!module.empty())
        name.append(", ").append(module);
    return name;
}

// The texts enclosed at bracket depth 2 of "`2[[A, M],[B`1[[C, M]], M]]".
std::vector<std::string_view> ParseGenericArguments(std::string_view genericPart) {
    std::vector<std::string_view> arguments;
    int depth = 0;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < genericPart.size(); ++i) {
        const char c = genericPart[i];
        if (c == '[') {
            // Depth 1 is the outer pair and depth 2 opens an argument; deeper brackets stay part
            // of that argument's text. The example above yields "A, M" and "B`1[[C, M]], M", both
            // as views into genericPart.
            if (++depth == 2)
                start = i + 1;
        } else if (c == ']') {
            if (depth == 2 && start != std::string_view::npos) {
                arguments.push_back(genericPart.substr(start, i - start));
                start = std::string_view::npos;
            } else if (depth > 1 && start == std::string_view::npos) {
                Log::ErrorFormat("'{0}' is not a valid generic arguments format.", genericPart);
            }
            --depth;
        }
    }
    return arguments;
}

} // namespace

TypeRegistry::TypeRegistry() {
    // Of<T>() finds these by C++ type. Without its entry, a class such as std::string would be
    // taken there for a record that is still to be registered.
    Scalar<bool>(TypeKind::Boolean, "System.Boolean");
    Scalar<char16_t>(TypeKind::Char, "System.Char");
    Scalar<std::int8_t>(TypeKind::SByte, "System.SByte");
    Scalar<std::uint8_t>(TypeKind::Byte, "System.Byte");
    Scalar<std::int16_t>(TypeKind::Int16, "System.Int16");
    Scalar<std::uint16_t>(TypeKind::UInt16, "System.UInt16");
    Scalar<std::int32_t>(TypeKind::Int32, "System.Int32");
    Scalar<std::uint32_t>(TypeKind::UInt32, "System.UInt32");
    Scalar<std::int64_t>(TypeKind::Int64, "System.Int64");
    Scalar<std::uint64_t>(TypeKind::UInt64, "System.UInt64");
    Scalar<float>(TypeKind::Single, "System.Single");
    Scalar<double>(TypeKind::Double, "System.Double");
    Scalar<Decimal>(TypeKind::Decimal, "System.Decimal");
    Scalar<std::string>(TypeKind::String, "System.String");
    Scalar<DateTime>(TypeKind::DateTime, "System.DateTime");
    Scalar<TimeSpan>(TypeKind::TimeSpan, "System.TimeSpan");
    // Of<T>() dereferences the lookup of these two names when it first meets a vector or a map, so
    // both must exist before such a type is requested.
    GenericDefinition("System.Collections.Generic.List`1", std::string(PlatformModule));
    GenericDefinition("System.Collections.Generic.Dictionary`2", std::string(PlatformModule));
}

TypeRegistry& TypeRegistry::Global() {
    // Built on the first call. C++ makes that initialization thread-safe, but not later changes to
    // the registry.
    static TypeRegistry registry;
    return registry;
}

template <typename T> void TypeRegistry::Scalar(TypeKind kind, const char* fullName) {
    // Skips the check for an existing entry that Slot makes, because the constructor passes each
    // C++ type once.
    TypeInfo& type = NewType(typeid(T), kind);
    SetValueOps<T>(type);
    Name(type, fullName, std::string(PlatformModule));
}

TypeInfo& TypeRegistry::NewType(std::type_index cppType, TypeKind kind) {
    // Growing a deque at its end leaves the existing elements in place, so pointers held by the
    // maps, order_ and other types stay valid.
    TypeInfo& type = types_.emplace_back(TypeInfo(cppType));
    type.kind_ = kind;
    byCppType_.emplace(cppType, &type);
    return type;
}

// Returns the same object for a type mentioned before its registration, so pointers taken earlier,
// such as a field's type, see the details once they are filled in. The Record kind is provisional:
// Enum overwrites it.
TypeInfo& TypeRegistry::Slot(std::type_index cppType) {
    if (const auto found = byCppType_.find(cppType); found != byCppType_.end())
        return *found->second;
    return NewType(cppType, TypeKind::Record);
}

const TypeInfo* TypeRegistry::Find(std::type_index cppType) const {
    const auto found = byCppType_.find(cppType);
    // An empty stored name marks a type that was mentioned but not yet named; it counts as not
    // found.
    return found != byCppType_.end() && !found->second->storedName_.empty() ? found->second : nullptr;
}

void TypeRegistry::Name(TypeInfo& type, std::string fullName, std::string module) {
    // Has to be read before the stored name is set below, since emptiness is the only sign that
    // the type was pending.
    const bool wasPending = type.storedName_.empty();
    type.fullName_ = std::move(fullName);
    type.module_ = std::move(module);
    type.storedName_ = type.fullName_ + ", " + type.module_;
    byFullName_.try_emplace(type.fullName_, &type);
    byStoredName_.try_emplace(type.storedName_, &type);
    order_.push_back(&type);
    // Former names are mapped to the stored name, so this must come after it is set.
    for (const std::string_view previous : FixedFormerTypeNames(type.fullName_))
        AddMarkedFormerNames(type, std::string(previous));
    if (!wasPending)
        return;
    // Containers and pointers made before this type was named take their names from it, and so
    // do containers of those (types_ is in creation order, so one pass reaches them all).
    std::vector<const TypeInfo*> renamed{&type};
    const auto wasRenamed = [&](const TypeInfo* t) {
        return std::find(renamed.begin(), renamed.end(), t) != renamed.end();
    };
    // For a vector of shared_ptr<T> requested before T is registered, types_ holds T, the pointer
    // and the vector in that order. Naming T renames the pointer, which joins the renamed list, so
    // the vector is then recognised by its argument.
    for (TypeInfo& other : types_) {
        if (other.kind_ == TypeKind::Pointer && wasRenamed(other.elementType_)) {
            // A pointer shares its pointee's name but is not entered in the name maps, so looking
            // up that name gives the pointee.
            other.fullName_ = other.elementType_->fullName_;
            other.module_ = other.elementType_->module_;
            other.storedName_ = other.elementType_->storedName_;
            renamed.push_back(&other);
        } else if (other.genericDefinition_ != nullptr &&
                   std::any_of(other.genericArguments_.begin(), other.genericArguments_.end(), wasRenamed)) {
            NameGenericInstance(other, *other.genericDefinition_);
            renamed.push_back(&other);
        }
    }
}

void TypeRegistry::NameGenericInstance(TypeInfo& type, const TypeInfo& definition) {
    // The old keys must be removed while the old names are still known.
    if (!type.storedName_.empty()) {
        for (auto* map : {&byFullName_, &byStoredName_}) {
            const auto found = map->find(map == &byFullName_ ? type.fullName_ : type.storedName_);
            // Two lists of different unnamed records are both called
            // "System.Collections.Generic.List`1[[]]", and the first one made owns the map entry.
            // Renaming the second must leave that entry alone, hence the pointer comparison.
            if (found != map->end() && found->second == &type)
                map->erase(found);
        }
    }
    type.genericDefinition_ = &definition;
    // The definition's name already ends in the argument count, so only the brackets are added:
    // "Dictionary`2" with a string key and an int value ends in "`2[[System.String,
    // mscorlib],[System.Int32, mscorlib]]". Arguments carry their own modules, which may differ
    // from the definition's.
    std::string name = definition.fullName_ + "[";
    for (std::size_t i = 0; i < type.genericArguments_.size(); ++i) {
        if (i > 0)
            name += ',';
        name += '[';
        name += type.genericArguments_[i]->storedName_;
        name += ']';
    }
    name += ']';
    type.fullName_ = std::move(name);
    type.module_ = definition.module_;
    type.storedName_ = type.fullName_ + ", " + type.module_;
    byFullName_.try_emplace(type.fullName_, &type);
    byStoredName_.try_emplace(type.storedName_, &type);
    // A renamed instance keeps the place in the order that it got when first named.
    if (std::find(order_.begin(), order_.end(), &type) == order_.end())
        order_.push_back(&type);
    // Instances of generic records are abstract or not like the record itself; lists and
    // dictionaries have their factories already.
}

const TypeInfo& TypeRegistry::GenericDefinition(std::string fullName, std::string module,
                                                AttributeList attributes) {
    // An open generic has no C++ type, so void fills the field and the entry stays out of
    // byCppType_; it is reached by name or through the returned reference.
    TypeInfo& type = definitions_.emplace_back(TypeInfo(typeid(void)));
    type.isGenericDefinition_ = true;
    // Makes CreateInstance return an empty instance for a definition.
    type.isAbstract_ = true;
    type.attributes_ = std::move(attributes);
    type.fullName_ = std::move(fullName);
    type.module_ = std::move(module);
    type.storedName_ = type.fullName_ + ", " + type.module_;
    byFullName_.try_emplace(type.fullName_, &type);
    byStoredName_.try_emplace(type.storedName_, &type);
    order_.push_back(&type);
    // Records and enumerations receive these marks through their builders; a definition has no
    // builder, so its attributes are read here.
    for (const auto& attribute : type.attributes_)
        if (const auto* former = dynamic_cast<const FormerlyKnownAsAttribute*>(attribute.get()))
            AddMarkedFormerNames(type, former->previousName);
    for (const std::string_view previous : FixedFormerTypeNames(type.fullName_))
        AddMarkedFormerNames(type, std::string(previous));
    return type;
}

void TypeRegistry::AddMarkedFormerNames(const TypeInfo& type, const std::string& previousName) {
    AddFormerTypeName(type, previousName);
}

// --- lookup ------------------------------------------------------------------------------------

const TypeInfo* TypeRegistry::GetType(std::string_view name) const {
    // The name is tried whole, without splitting off a module, because full names of generic
    // instances may contain commas themselves.
    if (const auto found = byFullName_.find(std::string(name)); found != byFullName_.end())
        return found->second;
    return FindByStoredName(name);
}

bool TypeRegistry::TryGetType(std::string_view name, const TypeInfo*& type) const {
    type = GetType(name);
    return type != nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::GetAllTypes() const {
    return order_;
}

const TypeInfo* TypeRegistry::FindByStoredName(std::string_view storedName) const {
    const auto found = byStoredName_.find(std::string(storedName));
    return found != byStoredName_.end() ? found->second : nullptr;
}

const TypeInfo* TypeRegistry::LookUp(std::string_view name, bool hasModule) const {
    return hasModule ? FindByStoredName(name) : GetType(name);
}

std::string TypeRegistry::StripAssemblyFullyQualifiedTypeName(std::string_view typeName) {
    if (typeName.find("Culture=") == std::string_view::npos &&
        typeName.find("PublicKeyToken=") == std::string_view::npos &&
        typeName.find("Version=") == std::string_view::npos)
        return std::string(typeName);
    static const std::regex parts(R"(, ((Culture|PublicKeyToken)=\w*)|(, Version=\d+.\d+.\d+.\d+))");
    return std::regex_replace(std::string(typeName), parts, "");
}

const TypeInfo* TypeRegistry::GetTypeIncludingFormerNames(std::string_view typeName) const {
    return Resolve(typeName, 0);
}

const TypeInfo* TypeRegistry::Resolve(std::string_view typeName, int depth) const {
    // Each round through TryMappingGenericType adds 2 to the depth, so calls at depths 0, 2 and so
    // on up to 32 proceed, and one at 34 returns null.
    if (typeName.empty() || depth > MaxResolveDepth)
        return nullptr;
    // This string must live until the last call below returns, since typePart and moduleName are
    // views into it.
    const std::string stripped = StripAssemblyFullyQualifiedTypeName(typeName);
    const auto [typePart, moduleName] = SplitModule(stripped);
    const bool isGenericWithoutModule = EndsWith(stripped, "]]");
    if (const TypeInfo* type = LookUp(stripped, !moduleName.empty()))
        return type;
    if (isGenericWithoutModule) {
        Exceptions::Throw(CoreException(Format("Invalid type name exception for type '{0}'. Generic types "
                                               "names are required to have assembly name "
                                               "specified",
                                               typeName)));
        // Exceptions::Throw may only log, in which case the name counts as unknown.
        return nullptr;
    }
    return TryGetFormerType(typePart, moduleName, depth);
}

const TypeInfo* TypeRegistry::TryGetFormerType(std::string_view fullTypeName, std::string_view moduleName,
                                               int depth) const {
    const bool isArray = EndsWith(fullTypeName, "[]");
    if (isArray)
        fullTypeName.remove_suffix(2);
    const auto backtick = fullTypeName.find('`');
    const std::string_view baseName = fullTypeName.substr(0, backtick);
    const std::string_view genericPart =
        backtick == std::string_view::npos ? std::string_view{} : fullTypeName.substr(backtick);
    // The arguments and array brackets are left out of the key, so one entry serves all instances:
    // "Old.Box`1[[A, M]], Core" is looked up as "Old.Box, Core". The former name of a generic must
    // therefore be registered without its backtick part.
    std::string key(baseName);
    if (!moduleName.empty())
        key.append(", ").append(moduleName);

    std::string withModule(fullTypeName);
    if (!moduleName.empty())
        withModule.append(", ").append(moduleName);

    const auto former = formerTypeNames_.find(key);
    if (former != formerTypeNames_.end()) {
        std::string current =
            genericPart.empty() ? former->second : CreateGenericTypeName(former->second, genericPart);
        if (isArray) {
            // The array brackets belong before the module: "Old[], Core" mapped to "New, Core" is
            // looked up as "New[], Core".
            const auto [currentType, currentModule] = SplitModule(current);
            current = std::string(currentType) + "[]" +
                      (currentModule.empty() ? std::string() : ", " + std::string(currentModule));
        }
        const auto [currentType, currentModule] = SplitModule(current);
        if (const TypeInfo* type = LookUp(current, !currentModule.empty()))
            return type;
        // The outer name is current now, but the arguments may still be former names. A name
        // without arguments ends here instead: its mapping is followed once, not through a second
        // former name.
        if (!genericPart.empty() && current != withModule)
            return TryMappingGenericType(current, genericPart, depth + 1);
        return nullptr;
    }
    // The outer name has no mapping, yet an argument may have one, as in
    // "System.Collections.Generic.List`1[[Old, Core]], mscorlib".
    if (!genericPart.empty())
        return TryMappingGenericType(withModule, genericPart, depth + 1);
    return nullptr;
}

const TypeInfo* TypeRegistry::TryMappingGenericType(std::string_view nameWithModule,
                                                    std::string_view genericPart, int depth) const {
    const auto arguments = ParseGenericArguments(genericPart);
    if (arguments.empty()) {
        Log::ErrorFormat(
            "Invalid generic arguments format for type '{0}'. Passed arguments string was: '{1}'",
            nameWithModule, genericPart);
        return nullptr;
    }
    std::string mapped = "`" + std::to_string(arguments.size()) + "[";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The recursion covers nested generics as well as former names, and one unknown argument
        // makes the whole name fail.
        const TypeInfo* argument = Resolve(arguments[i], depth + 1);
        if (argument == nullptr) {
            Log::ErrorFormat("Unknown type '{0}' while resolving generic type.", arguments[i]);
            return nullptr;
        }
        mapped += i > 0 ? ",[" : "[";
        mapped += argument->StoredName();
        mapped += ']';
    }
    mapped += ']';
    const std::string name = CreateGenericTypeName(nameWithModule, mapped);
    // Nothing was rewritten, so Resolve would come back here with the same name until the depth
    // limit; a plain lookup ends the search.
    if (name == nameWithModule) {
        const auto [typePart, moduleName] = SplitModule(name);
        return LookUp(name, !moduleName.empty());
    }
    return Resolve(name, depth + 1);
}

// --- former names ------------------------------------------------------------------------------

void TypeRegistry::AddFormerTypeName(const TypeInfo& type, std::string previousName) {
    // The stored name is passed on as text, so the type must be named before it is given a former
    // name.
    AddFormerTypeName(type.StoredName(), std::move(previousName));
}

void TypeRegistry::AddFormerTypeName(std::string_view currentTypeName, std::string previousName) {
    std::string current = StripAssemblyFullyQualifiedTypeName(currentTypeName);
    // The former name becomes the key exactly as given, so it needs the "Name, Module" form that
    // TryGetFormerType builds. On a conflict the earlier mapping stays.
    const auto [at, inserted] = formerTypeNames_.try_emplace(std::move(previousName), current);
    if (!inserted && at->second != current)
        Exceptions::Throw(ArgumentException(
            Format("The former type name '{0}' is mapped to '{1}' already and cannot be mapped to '{2}'.",
                   at->first, at->second, current)));
}

// --- instances ---------------------------------------------------------------------------------

Instance TypeRegistry::CreateInstance(const TypeInfo* type, std::span<const std::any> arguments) const {
    if (type == nullptr || type->IsAbstract())
        return {};
    for (const FactoryInfo& factory : type->Factories()) {
        if (factory.parameters.size() != arguments.size())
            continue;
        bool matches = true;
        // Types must be equal and nothing is converted: an int does not match a double parameter,
        // nor a const char* a std::string. Without arguments the loop is skipped and a
        // parameterless factory matches at once.
        for (std::size_t i = 0; i < arguments.size() && matches; ++i)
            matches = std::type_index(arguments[i].type()) == factory.parameters[i];
        if (matches)
            return Instance{factory.create(arguments), type};
    }
    return {};
}

Instance TypeRegistry::CreateInstance(std::string_view typeFullName,
                                      std::span<const std::any> arguments) const {
    // A name that cannot be resolved gives a null type, and so an empty instance.
    return CreateInstance(GetTypeIncludingFormerNames(typeFullName), arguments);
}

void* TypeRegistry::Upcast(void* object, const TypeInfo& from, const TypeInfo& to) {
    if (&from == &to || object == nullptr)
        return object;
    // Searches the bases depth first. Each link's function casts through the real C++ types,
    // because with several bases the address of a base part can differ from that of the object;
    // reusing the raw pointer would be wrong there.
    for (const BaseLink& base : from.Bases())
        if (void* found = Upcast(base.upcast(object), *base.type, to))
            return found;
    return nullptr;
}

// --- fields and subclasses ---------------------------------------------------------------------

const TypeInfo* TypeRegistry::GetArrayTypeElementType(const TypeInfo* type) {
    if (type == nullptr || type->Kind() != TypeKind::List) {
        Exceptions::Throw(ArgumentException("Give type is not an array type", "type"));
        return nullptr;
    }
    return type->ElementType();
}

std::vector<FieldRef> TypeRegistry::GetAllFieldsForType(const TypeInfo* type) {
    std::vector<FieldRef> fields;
    // Each entry records the level that declares the field, which FieldAddress needs to find the
    // right part of the object.
    for (const TypeInfo* level = type; level != nullptr; level = level->BaseType())
        for (const FieldInfo& field : level->Fields())
            fields.push_back({&field, level});
    return fields;
}

void* TypeRegistry::FieldAddress(void* object, const TypeInfo& objectType, const FieldRef& field) {
    // The field's accessor casts its argument to the declaring class, so the object must be upcast
    // first. The result is null when that class is not among the object's bases.
    void* declaring = Upcast(object, objectType, *field.declaringType);
    return declaring != nullptr ? field.field->address(declaring) : nullptr;
}

bool TypeRegistry::InheritsOrImplements(const TypeInfo& checkedType, const TypeInfo& baseType) {
    if (baseType.IsGenericDefinition()) {
        // Follows base classes only, not interfaces, and starts with the type itself, so an
        // instance of the definition counts too.
        for (const TypeInfo* level = &checkedType; level != nullptr; level = level->BaseType())
            if (level->GenericDefinition() == &baseType)
                return true;
        return false;
    }
    if (&checkedType == &baseType)
        return true;
    for (const BaseLink& base : checkedType.Bases())
        if (InheritsOrImplements(*base.type, baseType))
            return true;
    return false;
}

std::vector<const TypeInfo*> TypeRegistry::GetInheritingTypes(const TypeInfo& baseType,
                                                              const InheritingTypesQuery& query) const {
    std::vector<const TypeInfo*> result;
    for (const TypeInfo* candidate : order_) {
        if (!query.module.empty() && candidate->Module() != query.module)
            continue;
        if (candidate->IsGenericDefinition() || candidate->Kind() == TypeKind::Pointer)
            continue;
        // Types marked through Interface() are abstract as well, so listing them takes both
        // includeAbstract and includeInterfaces.
        if (candidate->IsAbstract() && !query.includeAbstract)
            continue;
        if (candidate->IsInterface() && !query.includeInterfaces)
            continue;
        // The base type is decided separately, because InheritsOrImplements returns true for a
        // type compared with itself. An abstract base type has already been dropped above unless
        // includeAbstract is set.
        if (candidate == &baseType ? !query.includeBaseType : !InheritsOrImplements(*candidate, baseType))
            continue;
        const bool excluded =
            std::any_of(query.excludingDerivingFrom.begin(), query.excludingDerivingFrom.end(),
                        [&](const TypeInfo* excluding) {
                            // Null entries are ignored. An excluded generic definition drops its
                            // instances and the classes derived from them.
                            return excluding != nullptr && InheritsOrImplements(*candidate, *excluding);
                        });
        if (!excluded)
            result.push_back(candidate);
    }
    return result;
}

} // namespace Velmora
