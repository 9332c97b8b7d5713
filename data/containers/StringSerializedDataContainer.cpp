/*
 * Keeps the properties of a container in one serialized text, with an in-memory cache of the
 * deserialized map. Loads go through LoadCache, which checks the stored chunks where the provider
 * supports it, deserializes the text and replaces the cache. Saves and deletes build a complete
 * snapshot and pass it to Write, which serializes it, drops it if a newer one was written first,
 * and otherwise updates the cache, the formatter and the provider in that order. Partial changes
 * start from the cache, so they are refused when it cannot be filled.
 */
#include "data/containers/StringSerializedDataContainer.h"

#include "core/diagnostics/Exceptions.h"
#include "core/text/Format.h"
#include "data/DataTypes.h"
#include "data/formatters/StringContainerToDictionaryProviderFormatter.h"
#include "data/providers/IStoredChunksCheck.h"

namespace Velmora::Data {

void StringSerializedDataContainer::SetupFormatter(const std::string& formatterTypeName) {
    // Uses the formatter object held by the provider, so the provider has to be set first. Null
    // means the object lacks the string interface.
    formatter_ = InstanceAs<IStringContainerFormatter>(Provider()->FormatterObject());
    if (!formatter_)
        Exceptions::Throw(CoreException(Format(
            "Invalid Formatter type '{0}'. Possible invalid config manipulation.", formatterTypeName)));
}

bool StringSerializedDataContainer::LoadCache(const DeserializationExceptionHandler& handler) {
    if (!Provider() || !formatter_)
        return false;
    Provider()->LoadAll();
    // Damaged entries would read as a shorter or empty record, and the defaults would be saved
    // over the player's data: they are unreadable data like a text that does not deserialize.
    if (auto* check = dynamic_cast<IStoredChunksCheck*>(Provider().get())) {
        std::string found;
        const std::string chunkPrefix =
            Format(StringContainerToDictionaryProviderFormatter::DataKeyFormat, Provider()->DataIdentifier(), "");
        // An empty string means no problem was found. Otherwise the text collected in found goes
        // to the report together with the handler.
        if (const std::string problem = check->CheckStoredChunks(chunkPrefix, found); !problem.empty()) {
            ReportUnreadable(Format("The stored data of data container '{0}' cannot be read: {1}.", Key, problem),
                             found, handler);
            // Dropping the cache makes EnsureCache load again next time, so a partial save cannot
            // build on old contents while the stored data is unreadable.
            cache_.reset();
            return false;
        }
    }
    const std::string text = formatter_->PullData();
    // An empty text counts as nothing stored yet and not as an error, so the first partial save
    // can start from an empty map. A cache that already exists is kept as it is.
    if (text.empty()) {
        if (!cache_)
            cache_.emplace();
        return true;
    }
    const Instance read = TryDeserialize(text, types_.Of<PropertiesDataMap>(), handler);
    if (!read) {
        cache_.reset();
        return false;
    }
    // The map is moved out of the deserialized instance, which is discarded right after. From here
    // on the cache owns the map and shares its records.
    cache_ = std::move(*static_cast<PropertiesDataMap*>(read.object.get()));
    return true;
}

bool StringSerializedDataContainer::EnsureCache() {
    // An empty cache is treated like a missing one, so the store is read again until there is at
    // least one property. A true result guarantees that the cache holds a map, which the callers
    // rely on when they dereference it.
    return (cache_ && !cache_->empty()) || LoadCache(nullptr);
}

bool StringSerializedDataContainer::TryLoadAll(PropertiesDataMap& propertiesData,
                                               const DeserializationExceptionHandler& handler) {
    const bool loaded = LoadCache(handler);
    // The map is copied but its records are shared pointers, so the caller and the cache refer to
    // the same property objects. After unreadable data the cache is gone and the caller gets an
    // empty map along with false.
    propertiesData = cache_ ? *cache_ : PropertiesDataMap{};
    return loaded;
}

bool StringSerializedDataContainer::TryLoad(std::string_view key,
                                            std::shared_ptr<PropertyData>& propertyData) {
    propertyData.reset();
    if (!EnsureCache())
        return false;
    const auto found = cache_->find(std::string(key));
    if (found == cache_->end())
        return false;
    propertyData = found->second;
    return true;
}

void StringSerializedDataContainer::Write(std::shared_ptr<PropertiesDataMap> snapshot,
                                          bool forceSynchronousSerialization, const char* serializationError,
                                          SaveCallback callback) {
    // The number is taken before serialization, so it follows the order of the calls even if a
    // later snapshot is ready sooner.
    const std::uint64_t generation = NewGeneration();
    // The lambda holds the snapshot so that it outlives the serialization and can become the
    // cache. The error message is kept as a plain pointer, so callers must pass a string that
    // lives long enough, such as a literal.
    TrySerialize(snapshot.get(), types_.Of<PropertiesDataMap>(), forceSynchronousSerialization,
                 [this, generation, snapshot, serializationError,
                  callback = std::move(callback)](bool success, std::string text) {
                     if (!success) {
                         Log::Error(serializationError);
                         callback(false, text);
                         return;
                     }
                     // The whole container is one text, so one key stands for all of it. If saves
                     // 7 and 8 are running and 8 finishes serializing first, 8 is written and the
                     // claim of 7 fails; 7 is then dropped and its caller gets the result last
                     // reported by the provider.
                     if (!ClaimWrite({}, generation)) {
                         // A newer snapshot of this container is already in the store.
                         callback(lastWriteSucceeded_,
                                  lastWriteSucceeded_ ? std::string() : ProviderSaveError);
                         return;
                     }
                     // The cache changes only once the snapshot is serialized and claimed, so a
                     // failed serialization leaves it untouched. It is not rolled back if the
                     // provider then fails to save.
                     cache_ = *snapshot;
                     formatter_->PushData(&text, Provider()->DataIdentifier());
                     Provider()->SaveAll([this, callback](bool saved) {
                         lastWriteSucceeded_ = saved;
                         callback(saved, saved ? std::string() : ProviderSaveError);
                     });
                 });
}

void StringSerializedDataContainer::SaveAll(const PropertiesDataMap& propertiesData,
                                            bool forceSynchronousSerialization, SaveCallback callback) {
    // The given map becomes the entire content, so the cache is not needed and properties missing
    // from the map are gone afterwards. The map is copied because serialization may outlast the
    // call.
    Write(std::make_shared<PropertiesDataMap>(propertiesData), forceSynchronousSerialization,
          "Unable to serialize data.", std::move(callback));
}

void StringSerializedDataContainer::SaveProperties(const PropertiesDataMap& propertiesData,
                                                   bool forceSynchronousSerialization,
                                                   SaveCallback callback) {
    // Without the stored properties a partial save would write a text holding nothing but the new
    // ones, so it fails here instead.
    if (!EnsureCache()) {
        callback(false, {});
        return;
    }
    // Changes go into a copy, so the cache stays valid if the write fails early. A cache of a and
    // b with a save of b and c gives a snapshot of the old a, the new b and c.
    auto snapshot = std::make_shared<PropertiesDataMap>(*cache_);
    for (const auto& [key, record] : propertiesData)
        snapshot->insert_or_assign(key, record);
    Write(std::move(snapshot), forceSynchronousSerialization, "Unable to serialize data.",
          std::move(callback));
}

void StringSerializedDataContainer::SaveProperty(const std::shared_ptr<PropertyData>& propertyData,
                                                 bool forceSynchronousSerialization,
                                                 PropertySaveCallback callback) {
    if (!EnsureCache()) {
        callback(propertyData, false, {});
        return;
    }
    auto snapshot = std::make_shared<PropertiesDataMap>(*cache_);
    snapshot->insert_or_assign(propertyData->Key, propertyData);
    // Write reports a result and an error; the wrapper adds the property that this callback type
    // expects as its first argument.
    Write(std::move(snapshot), forceSynchronousSerialization, "Unable to serialize data.",
          [propertyData, callback = std::move(callback)](bool success, const std::string& error) {
              callback(propertyData, success, error);
          });
}

void StringSerializedDataContainer::DeleteProperty(std::string_view key, bool forceSynchronousSerialization,
                                                   IDataProvider::Callback callback) {
    DeleteProperties({std::string(key)}, forceSynchronousSerialization, std::move(callback));
}

void StringSerializedDataContainer::DeleteProperties(const std::vector<std::string>& keys,
                                                     bool forceSynchronousSerialization,
                                                     IDataProvider::Callback callback) {
    if (!EnsureCache()) {
        callback(false);
        return;
    }
    // Erasing from a copy makes the delete all or nothing: with a and b cached, deleting a and x
    // reports false at x, and a is still in the cache. A key listed twice fails in the same way at
    // its second erase.
    auto snapshot = std::make_shared<PropertiesDataMap>(*cache_);
    for (const std::string& key : keys)
        if (snapshot->erase(key) == 0) {
            callback(false);
            return;
        }
    // The message depends on the number of keys, because DeleteProperty arrives here with a list
    // of one. Both are literals, as Write's stored pointer needs, and the error text is dropped
    // because this callback takes just the result.
    Write(std::move(snapshot), forceSynchronousSerialization,
          keys.size() == 1 ? "StringSerializedDataContainer DeleteProperty Unable to serialize data."
                           : "StringSerializedDataContainer DeleteProperties Unable to serialize data.",
          [callback = std::move(callback)](bool success, const std::string&) { callback(success); });
}

} // namespace Velmora::Data
