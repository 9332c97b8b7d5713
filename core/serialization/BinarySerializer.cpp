/*
 * Offers saving and loading of object graphs as bytes or Base64 text, directly or with a callback.
 * Both ways of saving write the graph on the calling thread through WriteGraph, one at a time. An
 * asynchronous save then queues its finished result, and a single worker thread passes the results
 * on to the main thread in queue order. The queue, the stop flag and the writing flag are shared
 * under queueLock_.
 */
#include "core/serialization/BinarySerializer.h"

#include "core/serialization/Base64.h"
#include "core/serialization/BinaryMemberReader.h"
#include "core/serialization/BinaryMemberWriter.h"
#include "core/serialization/Member.h"
#include "core/utility/ThreadUtility.h"

namespace Velmora::Serialization {

using Utility::ThreadUtility;

// One asynchronous save: the bytes written on the calling thread (or why they could not be).
struct BinarySerializer::Job {
    SerializedBytes result;
    BytesCallback callback;
};

namespace {

// For a pointer type the input is the address of the pointer, so both that address and the pointer
// stored there can be null.
bool IsEmpty(const TypeRegistry& types, const void* input, const TypeInfo& type) {
    return input == nullptr ||
           (type.Kind() == TypeKind::Pointer && type.Pointer().get(types, input).first == nullptr);
}

} // namespace

BinarySerializer::BinarySerializer(TypeRegistry& types) : types_(types) {}

BinarySerializer::~BinarySerializer() {
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep.
        const std::lock_guard guard(queueLock_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    // The worker empties the queue before it ends, so this can wait for pending results. Without
    // any asynchronous save there is no thread to join.
    if (worker_.joinable())
        worker_.join();
}

BinarySerializer& BinarySerializer::Shared() {
    static BinarySerializer serializer(TypeRegistry::Global());
    return serializer;
}

std::vector<std::uint8_t> BinarySerializer::WriteGraph(const void* input, const TypeInfo& type) {
    const std::lock_guard guard(serializationLock_);
    // Starts at 0 for a type not written before. If the write throws, the former size stays.
    std::size_t& lastSize = lastSizes_[&type];
    auto bytes = BinaryMemberWriter(types_, fields_).Write(input, type, lastSize);
    lastSize = bytes.size();
    return bytes;
}

std::vector<std::uint8_t> BinarySerializer::Serialize(const void* input, const TypeInfo& type) {
    if (IsEmpty(types_, input, type)) {
        Exceptions::Throw(ArgumentNullException("input"));
        throw ArgumentNullException("data");
    }
    return WriteGraph(input, type);
}

// Bad arguments throw here at once, while a failure during writing reaches the caller through the
// callback as an error text.
void BinarySerializer::SerializeAsync(const void* input, const TypeInfo& type, BytesCallback callback) {
    if (IsEmpty(types_, input, type))
        throw ArgumentNullException("input");
    if (!callback)
        throw ArgumentNullException("callback");
    auto job = std::make_unique<Job>();
    job->callback = std::move(callback);
    // Writing straight from the graph costs less than taking a copy of it for the worker would;
    // the worker keeps the results in call order, a failure included.
    try {
        job->result.bytes = WriteGraph(input, type);
        job->result.success = true;
    } catch (const std::exception& exception) {
        job->result.error = exception.what();
    } catch (...) {
        job->result.error = "Unknown error while writing the binary stream.";
    }
    Enqueue(std::move(job));
}

void BinarySerializer::Enqueue(std::unique_ptr<Job> job) {
    {
        const std::lock_guard guard(queueLock_);
        queue_.push_back(std::move(job));
        // The thread starts with the first job. Checking under the lock keeps two callers from
        // each starting one.
        if (!worker_.joinable())
            worker_ = std::thread([this] { RunWorker(); });
    }
    queueChanged_.notify_one();
}

void BinarySerializer::RunWorker() {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock guard(queueLock_);
            queueChanged_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            // Waking with an empty queue means stopping; as long as jobs remain, they are handled
            // first, even after the stop flag is set.
            if (queue_.empty())
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the removal, so that WaitForQueuedWrites cannot see an
            // empty queue while a job is still in hand.
            writing_ = true;
        }
        // Held by a shared pointer, so copying the lambda does not copy the bytes. The callback
        // moves them out, so the lambda is good for one run.
        auto result = std::make_shared<SerializedBytes>(std::move(job->result));
        ThreadUtility::ExecuteOnMainThread(
            [callback = std::move(job->callback), result] { callback(std::move(*result)); });
        {
            const std::lock_guard guard(queueLock_);
            writing_ = false;
        }
        queueIdle_.notify_all();
    }
}

void BinarySerializer::WaitForQueuedWrites() {
    std::unique_lock guard(queueLock_);
    // Returns once each queued result has been given to ExecuteOnMainThread; the condition says
    // nothing about callbacks having run. With no worker started it returns at once.
    queueIdle_.wait(guard, [this] { return (queue_.empty() && !writing_) || !worker_.joinable(); });
}

BinarySerializer::BytesCallback BinarySerializer::ToTextCallback(TextCallback callback) {
    // The Base64 encoding runs wherever the bytes callback is called, and only for a successful
    // save.
    return [callback = std::move(callback)](SerializedBytes bytes) {
        SerializedText text;
        text.success = bytes.success;
        text.error = std::move(bytes.error);
        if (bytes.success)
            text.text = ToBase64(bytes.bytes);
        callback(std::move(text));
    };
}

void BinarySerializer::DeserializeInto(std::span<const std::uint8_t> bytes, void* target,
                                       const TypeInfo& type) {
    BinaryMemberReader(types_, fields_, bytes).ReadInto(target, type);
}

std::string BinarySerializer::ToBase64(std::span<const std::uint8_t> bytes) {
    return Base64::Encode(bytes);
}

std::vector<std::uint8_t> BinarySerializer::FromBase64(std::string_view text) {
    auto bytes = Base64::Decode(text);
    if (!bytes)
        throw FormatException(
            "The input is not a valid Base-64 string as it contains a non-base 64 character, "
            "more than two padding characters, or an illegal character among the padding "
            "characters.");
    return std::move(*bytes);
}

} // namespace Velmora::Serialization
