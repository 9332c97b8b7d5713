#pragma once

#include "core/diagnostics/CoreException.h"
#include "core/diagnostics/Exceptions.h"
#include "core/reflection/TypeRegistry.h"
#include "core/serialization/SerializableFields.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Velmora::Serialization {

// The outcome of an asynchronous serialization, delivered on the main thread.
struct SerializedBytes {
    bool success = false;
    std::vector<std::uint8_t> bytes;
    std::string error;
};
struct SerializedText {
    bool success = false;
    std::string text; // standard Base64
    std::string error;
};

// Object graphs of registered types to the compact binary stream and back, and the stream as
// Base64 text for the preferences store. Stored type names resolve through the registry's former
// names, so data written under an older name still reads.
//
// Locks: the member-creation lock serializes describing types in the registry; the
// serialization lock serializes writing graphs into bytes (the graph is read once, on the calling
// thread, straight into the stream). A third, short lock guards the queue of the one worker thread
// that hands asynchronous saves back, in call order, so an older snapshot never arrives after a
// newer one.
class BinarySerializer {
public:
    using BytesCallback = std::function<void(SerializedBytes)>;
    using TextCallback = std::function<void(SerializedText)>;

    explicit BinarySerializer(TypeRegistry& types);
    // Writes what is queued, then stops the worker.
    ~BinarySerializer();
    BinarySerializer(const BinarySerializer&) = delete;
    BinarySerializer& operator=(const BinarySerializer&) = delete;

    // The instance over the process's registry, made on first use.
    [[nodiscard]] static BinarySerializer& Shared();

    // The graph of `input` (a value, or a shared pointer whose object and everything it reaches is
    // written). An empty input is an argument error ("input") through the exceptions policy, then
    // ("data") raised to the caller.
    template <typename T> [[nodiscard]] std::vector<std::uint8_t> Serialize(const T& input) {
        return Serialize(&input, Describe<T>());
    }
    template <typename T> [[nodiscard]] std::string SerializeToString(const T& input) {
        return ToBase64(Serialize(input));
    }
    // Writes the graph's bytes now and returns; they are handed to `callback` on the main thread
    // through the worker, after those of every earlier call. An empty input or callback
    // raises ArgumentNullException.
    template <typename T> void SerializeAsync(const T& input, BytesCallback callback) {
        SerializeAsync(&input, Describe<T>(), std::move(callback));
    }
    template <typename T> void SerializeToStringAsync(const T& input, TextCallback callback) {
        if (!callback)
            throw ArgumentNullException("callback");
        SerializeAsync(&input, Describe<T>(), ToTextCallback(std::move(callback)));
    }

    // One graph read as T. Empty bytes or text: argument error ("input") through the exceptions
    // policy and T's default. A root that is no T raises InvalidCastException, text that is not
    // Base64 FormatException, bytes that do not read SerializationException.
    template <typename T> [[nodiscard]] T Deserialize(std::span<const std::uint8_t> bytes) {
        T result{};
        if (bytes.empty()) {
            Exceptions::Throw(ArgumentNullException("input"));
            return result;
        }
        DeserializeInto(bytes, &result, Describe<T>());
        return result;
    }
    template <typename T> [[nodiscard]] T Deserialize(std::string_view text) {
        if (text.empty()) {
            Exceptions::Throw(ArgumentNullException("input"));
            return T{};
        }
        const std::vector<std::uint8_t> bytes = FromBase64(text);
        return Deserialize<T>(std::span<const std::uint8_t>(bytes));
    }
    // The same without exceptions: false and the reason when the bytes do not read as a T.
    template <typename T>
    [[nodiscard]] bool TryDeserialize(std::span<const std::uint8_t> bytes, T& result, std::string& error) {
        try {
            T read{};
            DeserializeInto(bytes, &read, Describe<T>());
            result = std::move(read);
            return true;
        } catch (const CoreException& exception) {
            error = exception.Message();
            return false;
        }
    }

    // The forms over a registered type, for callers that hold values by their description.
    [[nodiscard]] std::vector<std::uint8_t> Serialize(const void* input, const TypeInfo& type);
    void SerializeAsync(const void* input, const TypeInfo& type, BytesCallback callback);
    // Blocks until every asynchronous save queued so far has been written and its callback posted
    // to the main thread (a pause or quit that must not lose a save in flight). Not from the
    // worker's callbacks.
    void WaitForQueuedWrites();

    // Fills `target` (a value of `type`) from the bytes; failures raise as Deserialize says.
    void DeserializeInto(std::span<const std::uint8_t> bytes, void* target, const TypeInfo& type);

    [[nodiscard]] static std::string ToBase64(std::span<const std::uint8_t> bytes);
    // Raises FormatException for text that is not canonical Base64.
    [[nodiscard]] static std::vector<std::uint8_t> FromBase64(std::string_view text);

private:
    struct Job;

    template <typename T> const TypeInfo& Describe() {
        const std::lock_guard guard(memberCreationLock_);
        return types_.Of<T>();
    }
    static BytesCallback ToTextCallback(TextCallback callback);
    [[nodiscard]] std::vector<std::uint8_t> WriteGraph(const void* input, const TypeInfo& type);
    void Enqueue(std::unique_ptr<Job> job);
    void RunWorker();

    TypeRegistry& types_;
    SerializableFields fields_;
    std::mutex memberCreationLock_;
    std::mutex serializationLock_;
    // The size of the last stream of each root type, held under the serialization lock.
    std::unordered_map<const TypeInfo*, std::size_t> lastSizes_;

    std::mutex queueLock_;
    std::condition_variable queueChanged_;
    std::condition_variable queueIdle_;
    bool writing_ = false;
    std::deque<std::unique_ptr<Job>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace Velmora::Serialization
