#pragma once

#include "core/reflection/TypeRegistry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    // Fills `target` (a `type`); false and the reason when the text does not read as one.
    [[nodiscard]] virtual bool Deserialize(std::string_view text, void* target, const TypeInfo& type,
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
    [[nodiscard]] bool Deserialize(std::string_view text, void* target, const TypeInfo& type,
                                   std::string& error) override;

private:
    const TypeRegistry& types_;
};

// The serializer of a format over a registry.
[[nodiscard]] std::shared_ptr<IContainerSerializer> MakeContainerSerializer(int format,
                                                                            const TypeRegistry& types);

} // namespace Velmora::Data
