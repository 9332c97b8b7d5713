/*
 * Copies an object graph into a tree of Member nodes by means of the type descriptions. Build
 * starts the root and hands it to Fill, which follows a pointer to its object, then either stores
 * a scalar through ReadSimple or recurses into fields, list items and dictionary entries. met_
 * remembers the records, lists and dictionaries already entered, so a shared or cyclic one is
 * expanded once and its later nodes only share the ReferenceInfo. Build resets neither met_ nor
 * nextId_, so identifiers start at 1 only with a fresh builder.
 */
#include "core/serialization/MemberTreeBuilder.h"

#include "core/reflection/TypeRegistry.h"
#include "core/serialization/ScalarBits.h"
#include "core/serialization/SerializationException.h"
#include "core/text/Format.h"

#include <limits>

namespace Velmora::Serialization {
namespace {

// Integers are widened by a cast, so a negative Int32 is sign-extended: -1 is held as 64 set bits.
// A float's pattern is zero-extended, 1.0f giving 0x3F800000.
void ReadSimple(SimpleValue& out, const void* value, const TypeInfo& type) {
    if (VisitFixedScalar(type.Kind(), [&]<typename T>(std::type_identity<T>) {
            out.bits = ToBits(*static_cast<const T*>(value));
        }))
        return;
    switch (type.Kind()) {
    case TypeKind::Decimal: {
        // Units of -15 at scale 1 give low 15 and high 0x8001000000000000, with scale and sign in
        // the upper half of high.
        const DecimalBits stored = ToBits(*static_cast<const Decimal*>(value));
        out.bits = stored.low;
        out.high = stored.high;
        break;
    }
    case TypeKind::String:
        out.text = *static_cast<const std::string*>(value);
        break;
    case TypeKind::DateTime:
        out.bits = static_cast<std::uint64_t>(static_cast<const DateTime*>(value)->ticks);
        break;
    case TypeKind::TimeSpan:
        out.bits = static_cast<std::uint64_t>(static_cast<const TimeSpan*>(value)->ticks);
        break;
    case TypeKind::Enumeration: {
        const std::int64_t number = type.ReadEnum(value);
        // An enumeration is stored as 32 bits, so 2147483648 is refused here rather than cut to a
        // negative number.
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max())
            throw OverflowException("Value was either too large or too small for an Int32.");
        out.bits = static_cast<std::uint64_t>(number);
        break;
    }
    default:
        throw SerializationException(Format("Unknown simple type: {0}", type.FullName()));
    }
}

} // namespace

Member MemberTreeBuilder::Build(const void* object, const TypeInfo& type) {
    Member root;
    root.name = "Root";
    Fill(root, object, type, 0);
    return root;
}

void MemberTreeBuilder::Fill(Member& member, const void* value, const TypeInfo& declared, int depth) {
    // The root is at depth 0, so depth 512 still passes and 513 throws. The test precedes the met_
    // lookup, so even a null or a repeated object is refused there.
    if (depth > MaxNestingDepth)
        throw SerializationException(
            Format("The object graph is nested deeper than {0} levels.", MaxNestingDepth));
    const TypeInfo* runtime = &declared;
    if (declared.Kind() == TypeKind::Pointer) {
        const auto [object, type] = declared.Pointer().get(types_, value);
        if (object == nullptr) {
            member.art = MemberArt::Null;
            return;
        }
        // From here on the identity is the object's address, not that of the pointer slot, so two
        // pointers to one object meet in met_.
        value = object;
        runtime = type;
    }
    if (runtime == nullptr || runtime->StoredName().empty())
        throw SerializationException(Format("Member cannot be filled. Member: {0}", member.name));
    member.type = runtime;
    if (runtime->IsScalar()) {
        member.art = MemberArt::Simple;
        ReadSimple(member.value, value, *runtime);
        return;
    }
    switch (runtime->Kind()) {
    case TypeKind::Record:
        member.art = MemberArt::Complex;
        break;
    case TypeKind::List:
        member.art = MemberArt::Collection;
        member.elementType = &runtime->ElementType()->Target();
        break;
    case TypeKind::Dictionary:
        member.art = MemberArt::Dictionary;
        member.keyType = &runtime->KeyType()->Target();
        member.elementType = &runtime->ElementType()->Target();
        break;
    default:
        throw SerializationException(Format("Member cannot be filled. Member: {0}", member.name));
    }
    // The type belongs to the key because a record and its first field can share an address.
    auto [known, isNew] = met_.try_emplace(Identity{value, runtime});
    // A repeated object keeps its art, type and shared record but gets no members or items; this
    // return also ends a cycle of pointers.
    if (!isNew) {
        member.reference = known->second;
        ++member.reference->Count;
        return;
    }
    known->second = std::make_shared<ReferenceInfo>(ReferenceInfo{1, nextId_++, false});
    // Copied into the member before recursing, because inserts for nested objects can rehash met_
    // and invalidate the iterator known.
    member.reference = known->second;
    FillFields(member, value, *runtime, depth);

    void* mutableValue =
        const_cast<void*>(value); // the access functions take a mutable object; nothing changes
    if (member.art == MemberArt::Collection) {
        const TypeInfo& element = *runtime->ElementType();
        const std::size_t count = runtime->List().size(value);
        member.items.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            member.items[i].expected = member.elementType;
            Fill(member.items[i], runtime->List().element(mutableValue, i), element, depth + 1);
        }
    } else if (member.art == MemberArt::Dictionary) {
        const TypeInfo& key = *runtime->KeyType();
        const TypeInfo& mapped = *runtime->ElementType();
        member.items.reserve(2 * runtime->Dictionary().size(value));
        runtime->Dictionary().forEach(mutableValue, [&](const void* k, void* v) {
            Member& keyMember = member.items.emplace_back();
            keyMember.expected = member.keyType;
            Fill(keyMember, k, key, depth + 1);
            Member& valueMember = member.items.emplace_back();
            valueMember.expected = member.elementType;
            Fill(valueMember, v, mapped, depth + 1);
        });
    }
}

void MemberTreeBuilder::FillFields(Member& member, const void* object, const TypeInfo& type, int depth) {
    const std::vector<FieldRef>& fields = fields_.Of(type);
    member.members.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Member& field = member.members[i];
        field.name = fields[i].field->name;
        // The pointed-to type is recorded here, while Fill below gets the declared type, since it
        // must still see a pointer to follow it.
        field.expected = &fields[i].field->type->Target();
        const void* address = TypeRegistry::FieldAddress(const_cast<void*>(object), type, fields[i]);
        Fill(field, address, *fields[i].field->type, depth + 1);
    }
}

} // namespace Velmora::Serialization
