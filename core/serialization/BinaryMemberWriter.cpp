/*
 * Turns a live object graph into one byte stream by walking it twice. Count goes first and appends
 * a visit for each record, list or dictionary it meets; WriteElement then takes those visits by
 * position, so both functions must descend in exactly the same order. The name and type tables
 * fill up while the elements are written, which is why Write puts them in front of the body only
 * at the end. Nothing is reset afterwards, so one instance serves one Write call.
 */
#include "core/serialization/BinaryMemberWriter.h"

#include "core/reflection/TypeRegistry.h"
#include "core/serialization/ScalarBits.h"
#include "core/serialization/SerializationException.h"
#include "core/text/Format.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace Velmora::Serialization {
namespace {

// Bounds the fields of one object, not the items of a list or dictionary: 32767 fields pass
// WriteFields, 32768 raise OverflowException.
constexpr std::size_t MaxMembers = 32767;

// These kinds get an occurrence record and use up one visit per appearance. WriteElement must
// return before taking a visit for every other kind, or the two walks drift apart.
bool IsReferenceTarget(MemberArt art) {
    return art == MemberArt::Complex || art == MemberArt::Collection || art == MemberArt::Dictionary;
}

// Two addresses mixed so that the low bits differ for neighbouring objects.
std::size_t MixedHash(const void* first, const void* second) {
    // Aligned addresses end in zero bits, and multiplying by an odd number keeps those zeros: a
    // 16-byte aligned address with a null second still ends in four zero bits. The shift below
    // folds higher bits down into them.
    const auto mixed = (reinterpret_cast<std::uintptr_t>(first) ^ (reinterpret_cast<std::uintptr_t>(second) << 1)) *
                       std::uintptr_t{0x9E3779B97F4A7C15ULL};
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
}

// A value of this type is never null and never shared: it is written as itself, in place.
bool IsPlainScalar(const TypeInfo& type) {
    // A scalar without a stored name is left out on purpose, so that it goes through Resolve and
    // raises the exception there instead of taking the shortcut for lists.
    return type.Kind() != TypeKind::Pointer && type.IsScalar() && !type.StoredName().empty();
}

} // namespace

std::vector<std::uint8_t> BinaryMemberWriter::Write(const void* object, const TypeInfo& type,
                                                    std::size_t expectedSize) {
    // Must finish before the first WriteElement, which needs the complete counts to know whether
    // an object is shared when it first appears.
    Count(object, type, "Root", 0);
    // Leaves a sixteenth of headroom over the expected size: 160000 gives 170000 bytes, while 1600
    // gives 1700 and is raised to 4096.
    body_.reserve(std::max<std::size_t>(4096, expectedSize + expectedSize / 16));
    // No type is expected at the root, so a root that is not null states its own type in its
    // header.
    WriteElement("Root", NameIndex("Root"), object, type, nullptr);

    std::vector<std::uint8_t> bytes;
    bytes.reserve(16 * (names_.size() + typeTable_.size()));
    ByteWriter head(bytes);
    head.Number(names_.size());
    for (const std::string_view name : names_)
        head.OptionalText(name);
    head.Number(typeTable_.size());
    // The null entry stands for the missing type and goes out as an empty name. It keeps its place
    // in the table because the elements refer to entries by position.
    for (const TypeInfo* stored : typeTable_)
        head.OptionalText(stored != nullptr ? std::string_view(stored->StoredName()) : std::string_view());
    // Shifting the body is harmless because elements hold table indices and identifiers, not byte
    // offsets.
    body_.insert(body_.begin(), bytes.begin(), bytes.end());
    return std::move(body_);
}

void BinaryMemberWriter::CheckWritable(MemberArt art) {
    switch (art) {
    case MemberArt::Null:
    case MemberArt::Simple:
    case MemberArt::Complex:
    case MemberArt::Collection:
    case MemberArt::Dictionary:
        return;
    default:
        throw SerializationException(Format("Unknown Member: {0}", MemberArtName(art)));
    }
}

// Decides what a value is written as; both walks call it, so they agree on the kind. Only a
// pointer can yield Null, and the type of what it points to replaces the declared one.
BinaryMemberWriter::Resolved BinaryMemberWriter::Resolve(const void* value, const TypeInfo& declared,
                                                         std::string_view name) const {
    Resolved resolved{MemberArt::Null, value, &declared};
    if (declared.Kind() == TypeKind::Pointer) {
        const auto [object, type] = declared.Pointer().get(types_, value);
        if (object == nullptr)
            return resolved;
        resolved.value = object;
        resolved.type = type;
    }
    const TypeInfo* runtime = resolved.type;
    // The stream identifies a type by its stored name alone, so a value whose type has none is
    // refused.
    if (runtime == nullptr || runtime->StoredName().empty())
        throw SerializationException(Format("Member cannot be filled. Member: {0}", name));
    // Tested before the kind switch, so a scalar behind a pointer is Simple too. It is not tracked
    // as shared: two pointers to the same scalar write its value twice.
    if (runtime->IsScalar()) {
        resolved.art = MemberArt::Simple;
        return resolved;
    }
    switch (runtime->Kind()) {
    case TypeKind::Record:
        resolved.art = MemberArt::Complex;
        return resolved;
    case TypeKind::List:
        resolved.art = MemberArt::Collection;
        return resolved;
    case TypeKind::Dictionary:
        resolved.art = MemberArt::Dictionary;
        return resolved;
    default:
        throw SerializationException(Format("Member cannot be filled. Member: {0}", name));
    }
}

BinaryMemberWriter::Layout& BinaryMemberWriter::LayoutOf(const TypeInfo& type) {
    // Visits keep pointers to these layouts, which works because an unordered_map does not move
    // its elements when it grows. The -1 entries mark names that have no index yet.
    auto [at, added] = layouts_.try_emplace(&type);
    if (added) {
        at->second.fields = &fields_.Of(type);
        at->second.names.assign(at->second.fields->size(), -1);
    }
    return at->second;
}

std::uint32_t BinaryMemberWriter::Meet(const void* address, const TypeInfo* type, bool& isNew) {
    const std::size_t hash = MixedHash(address, type);
    const std::uint32_t known = met_.Find(hash, [&](std::uint32_t at) {
        // The type is part of the identity because an object and its first field can have the same
        // address.
        return occurrences_[at].address == address && occurrences_[at].type == type;
    });
    isNew = known == PositionTable::None;
    if (!isNew)
        return known;
    const auto position = static_cast<std::uint32_t>(occurrences_.size());
    // Every object takes an identifier, shared or not, so the ones that reach the stream can have
    // gaps: if only the third object met is shared, the stream holds just 3.
    occurrences_.push_back({address, type, 1, nextId_++, false});
    met_.Insert(hash, position);
    return position;
}

void BinaryMemberWriter::Count(const void* value, const TypeInfo& declared, std::string_view name, int depth) {
    // The second walk has no depth check of its own; it relies on this one having covered the same
    // graph.
    if (depth > MaxNestingDepth)
        throw SerializationException(
            Format("The object graph is nested deeper than {0} levels.", MaxNestingDepth));
    const Resolved resolved = Resolve(value, declared, name);
    if (!IsReferenceTarget(resolved.art))
        return;
    const TypeInfo& runtime = *resolved.type;
    bool isNew = false;
    const std::uint32_t known = Meet(resolved.value, &runtime, isNew);
    if (!isNew) {
        // A known object is not entered again, which ends cycles: an object pointing to itself
        // gets count 2 and two visits. The null layout is never read, since WriteElement writes a
        // reference for a repeated visit before it touches the layout.
        visits_.push_back({known, nullptr});
        ++occurrences_[known].count;
        return;
    }
    Layout& layout = LayoutOf(runtime);
    // Added before the children are counted, because WriteElement also takes an object's visit
    // before it goes into the fields.
    visits_.push_back({known, &layout});

    // Plain scalars hold no objects to count; they are skipped unless they would pass the depth limit.
    const bool belowLimit = depth + 1 <= MaxNestingDepth;
    const auto holdsObjects = [&](const TypeInfo& type) { return !belowLimit || !IsPlainScalar(type); };
    void* object = const_cast<void*>(resolved.value); // the access functions take a mutable object
    for (const FieldRef& field : *layout.fields)
        if (holdsObjects(*field.field->type))
            Count(TypeRegistry::FieldAddress(object, runtime, field), *field.field->type, field.field->name,
                  depth + 1);
    // Fields come before items, and each key before its value, as in WriteElement. Changing the
    // order here alone would pair objects with the wrong visits.
    if (resolved.art == MemberArt::Collection) {
        const TypeInfo& element = *runtime.ElementType();
        if (!holdsObjects(element))
            return;
        const std::size_t count = runtime.List().size(object);
        for (std::size_t i = 0; i < count; ++i)
            Count(runtime.List().element(object, i), element, {}, depth + 1);
    } else if (resolved.art == MemberArt::Dictionary) {
        const TypeInfo& key = *runtime.KeyType();
        const TypeInfo& mapped = *runtime.ElementType();
        // If only one side can hold objects, both are still passed to Count; the plain side
        // returns without adding a visit.
        if (!holdsObjects(key) && !holdsObjects(mapped))
            return;
        // Relies on forEach giving the entries in the same order in both walks.
        runtime.Dictionary().forEach(object, [&](const void* k, void* v) {
            Count(k, key, {}, depth + 1);
            Count(v, mapped, {}, depth + 1);
        });
    }
}

void BinaryMemberWriter::WriteElement(std::string_view name, std::int32_t nameIndex, const void* value,
                                      const TypeInfo& declared, const TypeInfo* expected) {
    const Resolved resolved = Resolve(value, declared, name);
    // An element whose type is the one the reader expects there stores the missing type.
    const TypeInfo* type = resolved.type == expected ? nullptr : resolved.type;
    switch (resolved.art) {
    case MemberArt::Null:
        Header(ElementCode::Null, nameIndex, nullptr);
        return;
    case MemberArt::Simple:
        Header(ElementCode::SimpleObject, nameIndex, type);
        WriteValue(resolved.value, *resolved.type);
        return;
    default:
        CheckWritable(resolved.art);
        break;
    }

    // Null and Simple have returned by now, so exactly one visit is taken for each one Count
    // added.
    const Visit visit = visits_[nextVisit_++];
    Occurrence& occurrence = occurrences_[visit.occurrence];
    const bool shared = occurrence.count >= 2;
    // The first appearance of a shared object carries the full content and its identifier; later
    // ones carry the identifier only.
    if (shared && occurrence.written) {
        Header(ElementCode::Reference, nameIndex, nullptr);
        out_.Number(occurrence.id);
        return;
    }
    // Set before the content is written, so that a path leading back to this object from inside it
    // becomes a reference instead of endless recursion.
    occurrence.written = true;
    const TypeInfo& runtime = *resolved.type;
    const void* object = resolved.value;
    Layout& layout = *visit.layout;
    switch (resolved.art) {
    case MemberArt::Complex:
        Header(shared ? ElementCode::ComplexObjectWithId : ElementCode::ComplexObject, nameIndex, type);
        if (shared)
            out_.Number(occurrence.id);
        WriteFields(object, runtime, layout);
        break;
    case MemberArt::Collection: {
        const TypeInfo& element = *runtime.ElementType();
        // Stated once for the whole list. Items of exactly this type then store the missing type,
        // and any other item names its own.
        const TypeInfo* elementType = &element.Target();
        Header(shared ? ElementCode::CollectionWithId : ElementCode::Collection, nameIndex, type);
        if (shared)
            out_.Number(occurrence.id);
        out_.Number(TypeIndex(elementType));
        WriteFields(object, runtime, layout);
        const std::size_t count = runtime.List().size(object);
        out_.Number(count);
        void* list = const_cast<void*>(object);
        // Writes the same header and value as WriteElement would, without resolving each item.
        // Skipping that call is possible because plain scalars take no visit.
        if (IsPlainScalar(element)) {
            const TypeInfo* stored = &element == elementType ? nullptr : &element;
            for (std::size_t i = 0; i < count; ++i) {
                Header(ElementCode::SimpleObject, -1, stored);
                WriteValue(runtime.List().element(list, i), element);
            }
        } else {
            for (std::size_t i = 0; i < count; ++i)
                WriteElement({}, -1, runtime.List().element(list, i), element, elementType);
        }
        break;
    }
    // Only Dictionary gets here, as CheckWritable has refused the kinds without a layout.
    default: {
        const TypeInfo& key = *runtime.KeyType();
        const TypeInfo& mapped = *runtime.ElementType();
        const TypeInfo* keyType = &key.Target();
        const TypeInfo* mappedType = &mapped.Target();
        Header(shared ? ElementCode::DictionaryWithId : ElementCode::Dictionary, nameIndex, type);
        if (shared)
            out_.Number(occurrence.id);
        out_.Number(TypeIndex(keyType));
        out_.Number(TypeIndex(mappedType));
        WriteFields(object, runtime, layout);
        out_.Number(runtime.Dictionary().size(object));
        runtime.Dictionary().forEach(const_cast<void*>(object), [&](const void* k, void* v) {
            WriteElement({}, -1, k, key, keyType);
            WriteElement({}, -1, v, mapped, mappedType);
        });
        break;
    }
    }
}

void BinaryMemberWriter::WriteFields(const void* object, const TypeInfo& type, Layout& layout) {
    const std::vector<FieldRef>& fields = *layout.fields;
    if (fields.size() > MaxMembers)
        throw OverflowException();
    out_.Number(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& field = *fields[i].field;
        // The name is looked up once per type and field; further objects of the type reuse the
        // index.
        if (layout.names[i] < 0)
            layout.names[i] = NameIndex(field.name);
        WriteElement(field.name, layout.names[i],
                     TypeRegistry::FieldAddress(const_cast<void*>(object), type, fields[i]), *field.type,
                     &field.type->Target());
    }
}

// The type must be a scalar one that Resolve or IsPlainScalar has let through. Kinds that
// VisitFixedScalar does not handle continue below, with the presence byte appended separately.
void BinaryMemberWriter::WriteValue(const void* value, const TypeInfo& type) {
    // The "value present" byte, with a fixed-width value in the same append.
    if (VisitFixedScalar(type.Kind(), [&]<typename T>(std::type_identity<T>) {
            // A four-byte value, for example, goes out as five bytes in one append.
            std::uint8_t bytes[1 + sizeof(T)];
            bytes[0] = 1;
            ByteWriter::StoreFixed(bytes + 1, static_cast<StoredBits<T>>(ToBits(*static_cast<const T*>(value))));
            out_.Bytes(bytes, sizeof bytes);
        }))
        return;
    out_.Byte(1);
    switch (type.Kind()) {
    case TypeKind::Enumeration: {
        const std::int64_t number = type.ReadEnum(value);
        // Enumerations take four bytes whatever their own width. The check comes before the cast,
        // which would silently cut a larger number: -1 is stored as 0xFFFFFFFF, 2147483648 raises
        // the exception.
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max())
            throw OverflowException("Value was either too large or too small for an Int32.");
        out_.Fixed(static_cast<std::uint32_t>(number));
        break;
    }
    case TypeKind::DateTime:
        out_.Fixed(static_cast<std::uint64_t>(static_cast<const DateTime*>(value)->ticks));
        break;
    case TypeKind::TimeSpan:
        out_.Fixed(static_cast<std::uint64_t>(static_cast<const TimeSpan*>(value)->ticks));
        break;
    case TypeKind::Decimal: {
        const DecimalBits stored = ToBits(*static_cast<const Decimal*>(value));
        out_.Fixed(stored.low);
        out_.Fixed(stored.high);
        break;
    }
    case TypeKind::String:
        out_.String(*static_cast<const std::string*>(value));
        break;
    default:
        throw SerializationException(Format("Unknown simple type: {0}", type.FullName()));
    }
}

// Returns the position of the name in the table, adding it at first use; "Root" is asked for first
// and gets 0. The table holds views, so the names must stay alive until Write has copied them out.
std::int32_t BinaryMemberWriter::NameIndex(std::string_view name) {
    if (name.empty() && emptyName_ >= 0)
        return emptyName_;
    const std::size_t hash = std::hash<std::string_view>()(name);
    auto at = nameIndex_.Find(hash, [&](std::uint32_t known) { return names_[known] == name; });
    if (at == PositionTable::None) {
        at = static_cast<std::uint32_t>(names_.size());
        names_.push_back(name);
        nameIndex_.Insert(hash, at);
    }
    if (name.empty())
        emptyName_ = static_cast<std::int32_t>(at);
    return static_cast<std::int32_t>(at);
}

// Null is a valid argument and gets a table entry like a type does. Its index is remembered
// because most lookups for list items and matching fields can end there without hashing.
std::int32_t BinaryMemberWriter::TypeIndex(const TypeInfo* type) {
    if (type == nullptr && missingType_ >= 0)
        return missingType_;
    const std::size_t hash = MixedHash(type, nullptr);
    auto at = typeIndex_.Find(hash, [&](std::uint32_t known) { return typeTable_[known] == type; });
    if (at == PositionTable::None) {
        at = static_cast<std::uint32_t>(typeTable_.size());
        typeTable_.push_back(type);
        typeIndex_.Insert(hash, at);
    }
    if (type == nullptr)
        missingType_ = static_cast<std::int32_t>(at);
    return static_cast<std::int32_t>(at);
}

void BinaryMemberWriter::Header(ElementCode code, std::int32_t nameIndex, const TypeInfo* type) {
    // Sized for the code and two numbers of the greatest length, so that the header is appended in
    // one piece. Null and Reference elements carry both indices as well.
    std::uint8_t bytes[1 + 2 * ByteWriter::MaxNumberSize];
    bytes[0] = static_cast<std::uint8_t>(code);
    std::size_t size = 1 + ByteWriter::StoreNumber(bytes + 1, nameIndex >= 0 ? nameIndex : NameIndex({}));
    size += ByteWriter::StoreNumber(bytes + size, TypeIndex(type));
    out_.Bytes(bytes, size);
}

} // namespace Velmora::Serialization
