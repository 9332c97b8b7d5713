/*
 * Rebuilds an object graph from the binary stream in two passes. ReadInto loads the name and type
 * tables, which elements refer to by index, and ReadMember then parses the stream recursively into
 * a tree of Member nodes. After that, Apply and FillObject copy the tree into the target through
 * reflection, so errors found while parsing are raised before the target is touched. byId_ links
 * references to nodes during parsing, and instances_ maps nodes to created objects, so that
 * pointers to one node share one object.
 */
#include "core/serialization/BinaryMemberReader.h"

#include "core/logging/Log.h"
#include "core/reflection/TypeRegistry.h"
#include "core/serialization/ScalarBits.h"
#include "core/serialization/SerializationException.h"
#include "core/text/Format.h"

namespace Velmora::Serialization {
namespace {

// The smallest element: code, name index 0, type index 0.
constexpr std::size_t MinElementBytes = 3;

[[noreturn]] void Fail(const std::string& message) {
    throw SerializationException(message);
}

// `target` must be a constructed object of exactly `type`, because each branch casts the raw
// pointer; Apply compares the types before calling. VisitFixedScalar returns true for the kinds it
// handles, and the switch takes the others.
void StoreSimple(void* target, const TypeInfo& type, const SimpleValue& value) {
    if (VisitFixedScalar(type.Kind(), [&]<typename T>(std::type_identity<T>) {
            *static_cast<T*>(target) = FromBits<T>(value.bits);
        }))
        return;
    switch (type.Kind()) {
    case TypeKind::Decimal: // checked when read
        *static_cast<Decimal*>(target) = FromBits(DecimalBits{value.bits, value.high}).value_or(Decimal());
        break;
    case TypeKind::String:
        *static_cast<std::string*>(target) = value.text;
        break;
    case TypeKind::DateTime:
        static_cast<DateTime*>(target)->ticks = static_cast<std::int64_t>(value.bits);
        break;
    case TypeKind::TimeSpan:
        static_cast<TimeSpan*>(target)->ticks = static_cast<std::int64_t>(value.bits);
        break;
    default: // enumerations; the stream holds their 32-bit value
        type.WriteEnum(target, static_cast<std::int32_t>(value.bits));
        break;
    }
}

// A value that does not fit costs only that value: it is logged and loading goes on. The type can
// be null when neither the stream nor the owner gave one, hence the "?".
void LogSkipped(const Member& member, const TypeInfo& target) {
    Log::WarningFormat("Stored member '{0}' of type '{1}' does not fit '{2}' and was skipped.", member.name,
                       member.type != nullptr ? member.type->StoredName() : std::string("?"),
                       target.StoredName());
}

} // namespace

// --- the member tree ---------------------------------------------------------------------------

void BinaryMemberReader::ReadTables() {
    // Each table entry takes at least its marker byte, so the count, and with it the reserve, is
    // bounded by the bytes left.
    const std::size_t nameCount = in_.Count(1);
    names_.reserve(nameCount);
    for (std::size_t i = 0; i < nameCount; ++i)
        names_.push_back(in_.OptionalText());
    const std::size_t typeCount = in_.Count(1);
    storedTypes_.reserve(typeCount);
    for (std::size_t i = 0; i < typeCount; ++i) {
        StoredType& stored = storedTypes_.emplace_back();
        stored.name = in_.OptionalText();
        // Both an empty and an unknown name leave the type null. Resolved tells them apart by the
        // name: the first means that no type was stated, the second is an error once an element
        // needs it.
        if (!stored.name.empty())
            stored.type = types_.GetTypeIncludingFormerNames(stored.name);
        // A generic definition is treated like an unknown name.
        if (stored.type != nullptr && stored.type->IsGenericDefinition())
            stored.type = nullptr;
    }
}

// The index is checked as a signed number before the cast, so a negative one is reported as it was
// stored. The result refers into storedTypes_, which must not grow while it is in use; ReadTables
// has finished by then.
const BinaryMemberReader::StoredType& BinaryMemberReader::ReadTypeIndex() {
    const std::int32_t index = in_.Number();
    if (index < 0 || static_cast<std::size_t>(index) >= storedTypes_.size())
        Fail(Format("Invalid type index {0} in the stream.", index));
    return storedTypes_[static_cast<std::size_t>(index)];
}

namespace {

[[noreturn]] void Unresolvable(const Member& member) {
    Fail(
        Format("Unable to resolve type of member '{0}'. It is possible that it was removed. Removing members "
               "will break backwards compatibility with old data.",
               member.name));
}

} // namespace

// Returns null when the stream states no type, and throws when it names one that was not found.
// Since this runs per use, a stale entry in the type table does no harm until an element depends
// on it.
const TypeInfo* BinaryMemberReader::Resolved(const StoredType& stored, const Member& member) const {
    if (!stored.name.empty() && stored.type == nullptr)
        Unresolvable(member);
    return stored.type;
}

// Called before the element's content is read, so that something nested inside can refer back to
// it. byId_ keeps the address of `member`, which therefore must not move afterwards.
void BinaryMemberReader::Register(Member& member) {
    const std::int32_t id = in_.Number();
    member.reference = std::make_shared<ReferenceInfo>(ReferenceInfo{0, id, true});
    if (!byId_.try_emplace(id, &member).second)
        Fail(Format("The reference id {0} occurs twice in the stream.", id));
}

// Reads one element: code, name index, type index, then a body that depends on the code. For a
// field, `owner` is the containing type and the expected type is looked up there; for an item,
// `owner` is null and the container supplies `expected`.
void BinaryMemberReader::ReadMember(Member& member, const TypeInfo* expected, const TypeInfo* owner,
                                    std::size_t position, int depth) {
    // Bounds the recursion, so a deeply nested stream ends in an exception and not in an exhausted
    // stack.
    if (depth > MaxNestingDepth)
        Fail(Format("The stream is nested deeper than {0} levels.", MaxNestingDepth));
    const std::uint8_t code = in_.Byte();
    const std::int32_t nameIndex = in_.Number();
    if (nameIndex < 0 || static_cast<std::size_t>(nameIndex) >= names_.size())
        Fail(Format("Invalid name index {0} in the stream.", nameIndex));
    member.name = names_[static_cast<std::size_t>(nameIndex)];
    const StoredType& stored = ReadTypeIndex();
    if (owner != nullptr) {
        const FieldRef* field = fields_.Find(*owner, member.name, position);
        expected = field != nullptr ? &field->field->type->Target() : nullptr;
    }
    member.expected = expected;

    // Nulls and references are settled before the stored type is resolved, so they load even when
    // that type no longer exists.
    switch (static_cast<ElementCode>(code)) {
    case ElementCode::Null:
        member.art = MemberArt::Null;
        return;
    case ElementCode::Reference: {
        const std::int32_t id = in_.Number();
        // Only elements that have already begun are registered, so a reference can point backwards
        // or to an enclosing element, but not ahead. The node found may still be incomplete; it is
        // followed only after parsing.
        const auto found = byId_.find(id);
        if (found == byId_.end())
            Fail(Format("The stream refers to the unknown reference id {0}.", id));
        member.art = MemberArt::Reference;
        member.target = found->second;
        return;
    }
    default:
        break;
    }

    // Without a type (a field removed since the data was written, stored with the missing type)
    // an object, collection or dictionary is still read by its own structure and then skipped;
    // only a simple value cannot be, since its bytes depend on its type.
    const TypeInfo* stated = Resolved(stored, member);
    // The stated type wins because a pointer field may hold an object of a derived type; the
    // expected one fills in when the stream names none.
    member.type = stated != nullptr ? stated : expected;

    switch (static_cast<ElementCode>(code)) {
    case ElementCode::SimpleObject:
        if (member.type == nullptr)
            Unresolvable(member);
        if (!member.type->IsScalar())
            Fail(Format("Member '{0}' holds a simple value, but its type '{1}' is none.", member.name,
                        member.type->StoredName()));
        member.art = MemberArt::Simple;
        ReadValue(member);
        return;
    case ElementCode::ComplexObjectWithId:
        Register(member);
        [[fallthrough]];
    case ElementCode::ComplexObject:
        member.art = MemberArt::Complex;
        ReadMembersBlock(member, depth);
        return;
    case ElementCode::CollectionWithId:
        Register(member);
        [[fallthrough]];
    case ElementCode::Collection: {
        member.art = MemberArt::Collection;
        member.elementType = Resolved(ReadTypeIndex(), member);
        // Without a stated element type, the container's own declaration decides what its items
        // are expected to be.
        if (member.elementType == nullptr && member.type != nullptr && member.type->IsListOrArray())
            member.elementType = &member.type->ElementType()->Target();
        ReadMembersBlock(member, depth);
        ReadItems(member, in_.Count(MinElementBytes), depth);
        return;
    }
    case ElementCode::DictionaryWithId:
        Register(member);
        [[fallthrough]];
    case ElementCode::Dictionary: {
        member.art = MemberArt::Dictionary;
        member.keyType = Resolved(ReadTypeIndex(), member);
        member.elementType = Resolved(ReadTypeIndex(), member);
        if (member.type != nullptr && member.type->IsDictionary()) {
            if (member.keyType == nullptr)
                member.keyType = &member.type->KeyType()->Target();
            if (member.elementType == nullptr)
                member.elementType = &member.type->ElementType()->Target();
        }
        ReadMembersBlock(member, depth);
        // The stream counts pairs, while items holds keys and values in turn: a count of 3 gives 6
        // items with the keys at 0, 2 and 4. A pair takes at least two minimal elements.
        ReadItems(member, 2 * in_.Count(2 * MinElementBytes), depth);
        return;
    }
    case ElementCode::SingleArray:
    case ElementCode::SingleArrayWithId:
    case ElementCode::MultiArray:
    case ElementCode::MultiArrayWithId:
        Fail(Format("Member '{0}' is an array; no registered type is one.", member.name));
    default:
        Fail(Format("Invalid element code {0} in the stream.", int{code}));
    }
}

void BinaryMemberReader::ReadMembersBlock(Member& member, int depth) {
    const std::size_t count = in_.Count(MinElementBytes);
    member.members.reserve(count); // no reallocation: registered members keep their address
    for (std::size_t i = 0; i < count; ++i)
        ReadMember(member.members.emplace_back(), nullptr, member.type, i, depth + 1);
}

// Reserving the full count keeps the addresses of the items stable for byId_, as in
// ReadMembersBlock. Items carry no owner, so their expected type is the container's key or element
// type.
void BinaryMemberReader::ReadItems(Member& member, std::size_t count, int depth) {
    member.items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const bool isKey = member.art == MemberArt::Dictionary && i % 2 == 0;
        ReadMember(member.items.emplace_back(), isKey ? member.keyType : member.elementType, nullptr, 0,
                   depth + 1);
    }
}

// ReadMember has already made sure that the type is a scalar. A marker of 0 turns the element into
// a null, which Apply later accepts without writing, so the target keeps the value it had.
void BinaryMemberReader::ReadValue(Member& member) {
    switch (const std::uint8_t present = in_.Byte()) {
    case 0:
        member.art = MemberArt::Null;
        return;
    case 1:
        break;
    default:
        Fail(Format("Invalid value marker {0} in the stream.", int{present}));
    }
    SimpleValue& value = member.value;
    if (VisitFixedScalar(member.type->Kind(),
                         [&]<typename T>(std::type_identity<T>) { value.bits = in_.Fixed<StoredBits<T>>(); }))
        return;
    switch (member.type->Kind()) {
    case TypeKind::Enumeration:
        value.bits = in_.Fixed<std::uint32_t>();
        break;
    case TypeKind::TimeSpan:
        value.bits = in_.Fixed<std::uint64_t>();
        break;
    case TypeKind::DateTime: {
        // Read as signed, so that a negative count shows up in the range check.
        const auto ticks = in_.Fixed<std::int64_t>();
        if (ticks < 0 || ticks > DateTime::MaxTicks)
            Fail("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
        value.bits = static_cast<std::uint64_t>(ticks);
        break;
    }
    case TypeKind::Decimal:
        value.bits = in_.Fixed<std::uint64_t>();
        value.high = in_.Fixed<std::uint64_t>();
        // Refused here because StoreSimple has no way to report it and would put a default Decimal
        // in its place.
        if (!FromBits(DecimalBits{value.bits, value.high}))
            Fail("Decimal byte array constructor requires an array of length four containing valid decimal "
                 "bytes.");
        break;
    case TypeKind::String:
        value.text = std::string(in_.String());
        break;
    default:
        Fail(Format("Unknown simple type: {0}", member.type->FullName()));
    }
}

// --- objects -----------------------------------------------------------------------------------

void BinaryMemberReader::ReadInto(void* target, const TypeInfo& type) {
    ReadTables();
    // Must stay alive and in place until Apply returns: byId_, the targets of references and the
    // keys of instances_ are addresses within this tree.
    Member root;
    ReadMember(root, nullptr, nullptr, 0, 0);
    // Leftover bytes mean that the stream was not understood as it was written, so nothing is
    // applied.
    if (in_.Remaining() != 0)
        Fail(Format("{0} bytes follow the end of the stored graph.", in_.Remaining()));
    if (root.art == MemberArt::Null)
        return;
    if (!Apply(root, target, type))
        throw InvalidCastException(Format("Unable to cast object of type '{0}' to type '{1}'.",
                                          root.type != nullptr ? root.type->FullName() : std::string("?"),
                                          type.Target().FullName()));
}

// Returns false when the stored element does not fit `targetType`, and leaves it to the caller to
// log or throw. A null counts as a fit.
bool BinaryMemberReader::Apply(const Member& member, void* target, const TypeInfo& targetType) {
    if (member.art == MemberArt::Null)
        return true; // the constructor's value stays
    if (targetType.Kind() == TypeKind::Pointer) {
        // A reference is replaced by the element it names, so two pointers to id 5 reach
        // InstanceFor with the same node and get the same object.
        const Member& node = member.art == MemberArt::Reference ? *member.target : member;
        if (!node.IsReferenceTarget())
            return false;
        const Instance instance = InstanceFor(node, *targetType.ElementType());
        return instance && targetType.Pointer().assign(types_, target, instance);
    }
    // A value held in place is never shared, and only its own type fits it.
    if (member.art == MemberArt::Reference || member.type != &targetType)
        return false;
    if (member.art == MemberArt::Simple)
        StoreSimple(target, targetType, member.value);
    else
        FillObject(member, target, targetType);
    return true;
}

// Returns the object for a node, creating and filling it on first use. Nodes without an id are not
// remembered and get a new object per call. The result is empty when the stored type is unknown,
// does not derive from `pointee`, or cannot be created.
Instance BinaryMemberReader::InstanceFor(const Member& member, const TypeInfo& pointee) {
    if (member.reference != nullptr)
        if (const auto found = instances_.find(&member); found != instances_.end())
            return found->second;
    if (member.type == nullptr || !TypeRegistry::InheritsOrImplements(*member.type, pointee))
        return {};
    Instance instance = types_.CreateInstance(member.type);
    if (!instance)
        return {};
    // Known before it is filled, so that a cycle back to it finds it.
    if (member.reference != nullptr)
        instances_.emplace(&member, instance);
    FillObject(member, instance.object.get(), *member.type);
    return instance;
}

// Fills fields first, then the contents of a list or dictionary. Fields that the stream does not
// mention keep the values they had.
void BinaryMemberReader::FillObject(const Member& member, void* object, const TypeInfo& type) {
    // The destructor takes the level back on every exit, exceptions included.
    struct Nesting {
        int& depth;
        explicit Nesting(int& d) : depth(++d) {}
        ~Nesting() { --depth; }
    } nesting(filling_);
    // The depth limit of ReadMember does not cover this recursion: a reference can lead to an
    // element whose own place was skipped, and that element is then filled from here, below the
    // current object.
    if (filling_ > 2 * MaxNestingDepth)
        Fail(Format("The stream is nested deeper than {0} levels.", 2 * MaxNestingDepth));
    for (std::size_t i = 0; i < member.members.size(); ++i) {
        const Member& stored = member.members[i];
        // Looked up by name in the type being filled, which ties stored data to the fields as they
        // are now.
        const FieldRef* field = fields_.Find(type, stored.name, i);
        if (field == nullptr)
            continue; // removed from the type since the data was written
        void* address = TypeRegistry::FieldAddress(object, type, *field);
        if (address != nullptr && !Apply(stored, address, *field->field->type))
            LogSkipped(stored, *field->field->type);
    }
    if (member.art == MemberArt::Collection && type.IsListOrArray()) {
        const TypeInfo& element = *type.ElementType();
        // Drops whatever the constructor put there, so that the list ends up with the stored items
        // alone.
        type.List().clear(object);
        // Each item gets its slot before it is applied, so a null or unfit one still takes its
        // place and later items keep their index.
        for (const Member& item : member.items)
            if (!Apply(item, type.List().append(object), element))
                LogSkipped(item, element);
    } else if (member.art == MemberArt::Dictionary && type.IsDictionary()) {
        const TypeInfo& keyType = *type.KeyType();
        const TypeInfo& valueType = *type.ElementType();
        type.Dictionary().clear(object);
        for (std::size_t i = 0; i + 1 < member.items.size(); i += 2) {
            const Member& key = member.items[i];
            // The key is built in an object of its own, because it must be complete before it is
            // inserted.
            const Instance keyObject = types_.CreateInstance(&keyType);
            // A null key is tested separately because Apply reports success for it, which would
            // insert the pair under a freshly constructed key. A bad key drops its value too.
            if (key.art == MemberArt::Null || !keyObject || !Apply(key, keyObject.object.get(), keyType)) {
                LogSkipped(key, keyType);
                continue;
            }
            // The value is filled in place inside the new entry; if it does not fit, the key stays
            // with the value that insert gave it. When insert returns null, the value is passed
            // over without a log entry.
            void* value = type.Dictionary().insert(object, keyObject.object.get());
            if (value != nullptr && !Apply(member.items[i + 1], value, valueType))
                LogSkipped(member.items[i + 1], valueType);
        }
    }
}

} // namespace Velmora::Serialization
