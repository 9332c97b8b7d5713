#include "data/containers/ContainerSerializer.h"

#include "core/json/Json.h"
#include "data/config/DataConfigNode.h"

namespace Velmora::Data {

IContainerSerializer::Result JsonContainerSerializer::Serialize(const void* value, const TypeInfo& type) {
    try {
        return {true, Serialization::Json::Json::SerializeToString(value, type, false, types_), {}};
    } catch (const std::exception& exception) {
        return {false, {}, exception.what()};
    }
}

bool JsonContainerSerializer::Deserialize(std::string_view text, void* target, const TypeInfo& type,
                                          std::string& error) {
    try {
        const Instance read = Serialization::Json::Json::DeserializeFromString(&type, text, types_);
        if (!read || read.type != &type) {
            error = "The text does not hold a " + type.FullName() + ".";
            return false;
        }
        type.MoveAssign(target, read.object.get());
        return true;
    } catch (const std::exception& exception) {
        error = exception.what();
        return false;
    }
}

std::shared_ptr<IContainerSerializer> MakeContainerSerializer(int format, const TypeRegistry& types) {
    switch (static_cast<SerializationFormat>(format)) {
    case SerializationFormat::Json:
        return std::make_shared<JsonContainerSerializer>(types);
    case SerializationFormat::Binary:
        return nullptr; // wired below once the binary serializer is part of the build
    }
    return nullptr;
}

} // namespace Velmora::Data
