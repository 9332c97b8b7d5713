#pragma once

#include "core/reflection/TypeRegistry.h"
#include "data/config/DataConfigNode.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Velmora::Serialization {
class BinarySerializer;
}

namespace Velmora::Data {

// One text form of stored properties. A container serializes through the one that matches its
// serialization format; tests put their own in to reorder or fail asynchronous work.
class IContainerSerializer {
public:
    struct Result {
        bool success = false;
        std::string text;
        std::string error;
    };
    using Callback = std::function<void(Result)>;

    virtual ~IContainerSerializer() = default;
    [[nodiscard]] virtual Result Serialize(const void* value, const TypeInfo& type) = 0;
    // Reads the value before it returns; the callback runs on the main thread.
    virtual void SerializeAsync(const void* value, const TypeInfo& type, Callback callback) = 0;
    [[nodiscard]] virtual bool SupportsThreads() const = 0;
    // A new `type` read from the text; empty, and the reason, when the text does not read as one.
    [[nodiscard]] virtual Instance Deserialize(std::string_view text, const TypeInfo& type,
                                               std::string& error) = 0;
};

// The framework's JSON text; always on the calling thread.
class JsonContainerSerializer final : public IContainerSerializer {
public:
    explicit JsonContainerSerializer(const TypeRegistry& types) : types_(types) {}
    [[nodiscard]] Result Serialize(const void* value, const TypeInfo& type) override;
    void SerializeAsync(const void* value, const TypeInfo& type, Callback callback) override {
        callback(Serialize(value, type));
    }
    [[nodiscard]] bool SupportsThreads() const override { return false; }
    [[nodiscard]] Instance Deserialize(std::string_view text, const TypeInfo& type,
                                       std::string& error) override;

private:
    const TypeRegistry& types_;
};

// The compact binary stream as Base64 text; asynchronous writes run on the serializer's worker
// and come back in call order.
class BinaryContainerSerializer final : public IContainerSerializer {
public:
    explicit BinaryContainerSerializer(TypeRegistry& types);
    ~BinaryContainerSerializer() override;
    [[nodiscard]] Result Serialize(const void* value, const TypeInfo& type) override;
    void SerializeAsync(const void* value, const TypeInfo& type, Callback callback) override;
    [[nodiscard]] bool SupportsThreads() const override { return true; }
    [[nodiscard]] Instance Deserialize(std::string_view text, const TypeInfo& type,
                                       std::string& error) override;

private:
    TypeRegistry& types_;
    std::unique_ptr<Serialization::BinarySerializer> own_; // for a registry other than the process's
    Serialization::BinarySerializer& serializer_;
};

// The serializer of a format over a registry; null for an unknown format.
[[nodiscard]] std::shared_ptr<IContainerSerializer> MakeContainerSerializer(SerializationFormat format,
                                                                            TypeRegistry& types);

} // namespace Velmora::Data
