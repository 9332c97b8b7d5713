#include "core/serialization/BinaryMemberWriter.h"

#include "core/reflection/TypeInfo.h"
#include "core/serialization/ScalarBits.h"
#include "core/serialization/SerializationException.h"
#include "core/text/Format.h"

namespace Velmora::Serialization {
namespace {

constexpr std::size_t MaxMembers = 32767;

} // namespace

std::vector<std::uint8_t> BinaryMemberWriter::Write(Member& root) {
    WriteMember(root);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(body_.size() + 16 * (names_.size() + types_.size()));
    ByteWriter head(bytes);
    head.Number(names_.size());
    for (const std::string_view name : names_)
        head.OptionalText(name);
    head.Number(types_.size());
    for (const TypeInfo* type : types_)
        head.OptionalText(type != nullptr ? std::string_view(type->StoredName()) : std::string_view());
    bytes.insert(bytes.end(), body_.begin(), body_.end());
    return bytes;
}

std::int32_t BinaryMemberWriter::NameIndex(std::string_view name) {
    if (name.empty() && emptyName_ >= 0)
        return emptyName_;
    if (const auto known = nameByAddress_.find(name.data());
        known != nameByAddress_.end() &&
        names_[static_cast<std::size_t>(known->second)].size() == name.size())
        return known->second;
    const auto [at, added] = nameIndex_.try_emplace(name, static_cast<std::int32_t>(names_.size()));
    if (added)
        names_.push_back(name);
    if (name.empty())
        emptyName_ = at->second;
    else
        nameByAddress_[name.data()] = at->second;
    return at->second;
}

std::int32_t BinaryMemberWriter::TypeIndex(const TypeInfo* type) {
    const auto [at, added] = typeIndex_.try_emplace(type, static_cast<std::int32_t>(types_.size()));
    if (added)
        types_.push_back(type);
    return at->second;
}

void BinaryMemberWriter::Header(ElementCode code, const Member& member, const TypeInfo* type) {
    out_.Byte(static_cast<std::uint8_t>(code));
    out_.Number(NameIndex(member.name));
    out_.Number(TypeIndex(type));
}

void BinaryMemberWriter::WriteMember(Member& member) {
    // A member whose type is the one the reader expects there stores the missing type.
    const TypeInfo* type = member.type == member.expected ? nullptr : member.type;
    switch (member.art) {
    case MemberArt::Null:
        Header(ElementCode::Null, member, nullptr);
        return;
    case MemberArt::Simple:
        Header(ElementCode::SimpleObject, member, type);
        WriteValue(member);
        return;
    case MemberArt::Complex:
    case MemberArt::Collection:
    case MemberArt::Dictionary:
        break;
    default:
        throw SerializationException(Format("Unknown Member: {0}", MemberArtName(member.art)));
    }

    ReferenceInfo& reference = *member.reference;
    const bool shared = reference.Count >= 2;
    if (shared && reference.IsProcessed) {
        Header(ElementCode::Reference, member, nullptr);
        out_.Number(reference.Id);
        return;
    }
    reference.IsProcessed = true;
    switch (member.art) {
    case MemberArt::Complex:
        Header(shared ? ElementCode::ComplexObjectWithId : ElementCode::ComplexObject, member, type);
        if (shared)
            out_.Number(reference.Id);
        WriteMembersBlock(member.members);
        break;
    case MemberArt::Collection:
        Header(shared ? ElementCode::CollectionWithId : ElementCode::Collection, member, type);
        if (shared)
            out_.Number(reference.Id);
        out_.Number(TypeIndex(member.elementType));
        WriteMembersBlock(member.members);
        out_.Number(member.items.size());
        for (Member& item : member.items)
            WriteMember(item);
        break;
    default:
        Header(shared ? ElementCode::DictionaryWithId : ElementCode::Dictionary, member, type);
        if (shared)
            out_.Number(reference.Id);
        out_.Number(TypeIndex(member.keyType));
        out_.Number(TypeIndex(member.elementType));
        WriteMembersBlock(member.members);
        out_.Number(member.items.size() / 2);
        for (Member& item : member.items)
            WriteMember(item);
        break;
    }
}

void BinaryMemberWriter::WriteMembersBlock(std::vector<Member>& members) {
    if (members.size() > MaxMembers)
        throw OverflowException();
    out_.Number(members.size());
    for (Member& member : members)
        WriteMember(member);
}

void BinaryMemberWriter::WriteValue(const Member& member) {
    out_.Byte(1);
    const std::uint64_t bits = member.value.bits;
    if (VisitFixedScalar(member.type->Kind(), [&]<typename T>(std::type_identity<T>) {
            out_.Fixed(static_cast<StoredBits<T>>(bits));
        }))
        return;
    switch (member.type->Kind()) {
    case TypeKind::Enumeration:
        out_.Fixed(static_cast<std::uint32_t>(bits));
        break;
    case TypeKind::DateTime:
    case TypeKind::TimeSpan:
        out_.Fixed(bits);
        break;
    case TypeKind::Decimal:
        out_.Fixed(bits);
        out_.Fixed(member.value.high);
        break;
    case TypeKind::String:
        out_.String(member.value.text);
        break;
    default:
        throw SerializationException(Format("Unknown simple type: {0}", member.type->FullName()));
    }
}

} // namespace Velmora::Serialization
