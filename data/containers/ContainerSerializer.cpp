/*
 * Turns a reflected value into stored text and back, either as JSON or as a binary stream wrapped
 * in Base64. Both forms catch standard exceptions and hand back the reason as text, so a caller
 * tests the result instead of catching. MakeContainerSerializer picks the form that a container
 * then keeps for its saves and loads.
 */
#include "data/containers/ContainerSerializer.h"

#include "core/json/Json.h"
#include "core/serialization/BinarySerializer.h"

namespace Velmora::Data {

IContainerSerializer::Result JsonContainerSerializer::Serialize(const void* value, const TypeInfo& type) {
    try {
        return {true, Serialization::Json::Json::SerializeToString(value, type, false, types_), {}};
    } catch (const std::exception& exception) {
        return {false, {}, exception.what()};
    }
}

Instance JsonContainerSerializer::Deserialize(std::string_view text, const TypeInfo& type,
                                              std::string& error) {
    try {
        Instance read = Serialization::Json::Json::DeserializeFromString(&type, text, types_);
        // Types are compared by address, so a value of a different type, even a derived one, is
        // refused just like an empty result.
        if (!read || read.type != &type) {
            error = "The text does not hold a " + type.FullName() + ".";
            return {};
        }
        return read;
    } catch (const std::exception& exception) {
        error = exception.what();
        return {};
    }
}

// own_ is declared before serializer_ and so is built first; the reference then binds either to it
// or to the shared serializer. Swapping the two members would read own_ before it exists.
BinaryContainerSerializer::BinaryContainerSerializer(TypeRegistry& types)
    : types_(types),
      own_(&types == &TypeRegistry::Global() ? nullptr
                                             : std::make_unique<Serialization::BinarySerializer>(types)),
      serializer_(own_ ? *own_ : Serialization::BinarySerializer::Shared()) {}

// Defined here because the header only forward-declares BinarySerializer, and the unique_ptr needs
// the full type to delete it.
BinaryContainerSerializer::~BinaryContainerSerializer() = default;

IContainerSerializer::Result BinaryContainerSerializer::Serialize(const void* value, const TypeInfo& type) {
    try {
        return {true, Serialization::BinarySerializer::ToBase64(serializer_.Serialize(value, type)), {}};
    } catch (const std::exception& exception) {
        return {false, {}, exception.what()};
    }
}

void BinaryContainerSerializer::SerializeAsync(const void* value, const TypeInfo& type, Callback callback) {
    try {
        // The callback is copied, not moved, into the lambda because the catch below still needs
        // it when starting the work throws.
        serializer_.SerializeAsync(value, type, [callback](Serialization::SerializedBytes bytes) {
            if (!bytes.success)
                callback({false, {}, std::move(bytes.error)});
            else
                callback({true, Serialization::BinarySerializer::ToBase64(bytes.bytes), {}});
        });
    } catch (const std::exception& exception) {
        callback({false, {}, exception.what()});
    }
}

Instance BinaryContainerSerializer::Deserialize(std::string_view text, const TypeInfo& type,
                                                std::string& error) {
    try {
        const std::vector<std::uint8_t> bytes = Serialization::BinarySerializer::FromBase64(text);
        Instance read = types_.CreateInstance(&type);
        if (!read) {
            error = "Cannot create a " + type.FullName() + ".";
            return {};
        }
        // The new object is filled in place. If reading throws halfway, `read` is dropped on the
        // way out and the caller gets an empty Instance, not a half-filled one.
        serializer_.DeserializeInto(bytes, read.object.get(), type);
        return read;
    } catch (const std::exception& exception) {
        error = exception.what();
        return {};
    }
}

std::shared_ptr<IContainerSerializer> MakeContainerSerializer(SerializationFormat format,
                                                              TypeRegistry& types) {
    switch (format) {
    case SerializationFormat::Json:
        return std::make_shared<JsonContainerSerializer>(types);
    case SerializationFormat::Binary:
        return std::make_shared<BinaryContainerSerializer>(types);
    }
    // Reached for a value that matches no case above; DataContainer reports a null serializer as a
    // failed save or load.
    return nullptr;
}

} // namespace Velmora::Data
