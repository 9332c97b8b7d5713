/*
 * Stores properties as separate texts under their keys and moves them between the caller, the
 * dictionary formatter and the provider. A load asks the provider to load, pulls texts from the
 * formatter and deserializes them; a save serializes first, then pushes the texts into the
 * formatter and finally asks the provider to save. SetupFormatter has to run before saves and
 * deletes, which use the formatter without a test, while loads return false without it.
 * Serialization may finish later than the call, so saves take a generation number up front and
 * claim their keys with it before writing.
 */
#include "data/containers/DictionaryDataContainer.h"

#include "core/diagnostics/Exceptions.h"
#include "core/text/Format.h"
#include "data/DataTypes.h"

namespace Velmora::Data {

void DictionaryDataContainer::SetupFormatter(const std::string& formatterTypeName) {
    // The formatter is the one the provider holds, not a new one, so the provider must be set
    // before this runs. An object without the dictionary interface gives null, which ends in the
    // exception below.
    containerFormatter_ = InstanceAs<IDictionaryContainerFormatter>(Provider()->FormatterObject());
    if (!containerFormatter_)
        Exceptions::Throw(
            CoreException(Format("Invalid Formatter type '{0}'. Formatter is required to implement "
                                 "IDictionaryFormatter interface. Possible invalid remote config "
                                 "manipulation.",
                                 formatterTypeName)));
}

std::shared_ptr<PropertyData> DictionaryDataContainer::Read(std::string_view text,
                                                            const DeserializationExceptionHandler& handler) {
    const Instance read = TryDeserialize(text, types_.Of<PropertyData>(), handler);
    if (!read)
        return nullptr;
    // The aliasing constructor gives a typed pointer that shares ownership with the deserialized
    // instance, so the record lives on after the local instance is gone.
    return std::shared_ptr<PropertyData>(read.object, static_cast<PropertyData*>(read.object.get()));
}

bool DictionaryDataContainer::TryLoadAll(PropertiesDataMap& propertiesData,
                                         const DeserializationExceptionHandler& handler) {
    propertiesData.clear();
    if (!Provider() || !containerFormatter_)
        return false;
    Provider()->LoadAll();
    bool all = true;
    for (const auto& [key, text] : containerFormatter_->PullAllData()) {
        // An unreadable record does not stop the loop: it is stored as null under its key and
        // turns the result to false. Three entries with a bad second one give a map of three, the
        // second null, and false. Callers must therefore expect null values. The null test has to
        // come before the record is moved into the map.
        auto record = Read(text, handler);
        all = all && record != nullptr;
        propertiesData.emplace(key, std::move(record));
    }
    return all;
}

bool DictionaryDataContainer::TryLoad(std::string_view key, std::shared_ptr<PropertyData>& propertyData) {
    propertyData.reset();
    if (!Provider() || !containerFormatter_)
        return false;
    Provider()->Load(key);
    // A key the formatter does not have is read as an empty text, so it takes the same path as
    // stored text. No exception handler is passed on here.
    propertyData = Read(containerFormatter_->PullData(key).value_or(std::string()), nullptr);
    return propertyData != nullptr;
}

void DictionaryDataContainer::SerializeEach(
    std::shared_ptr<std::vector<std::shared_ptr<PropertyData>>> records, std::size_t next, Texts texts,
    bool forceSynchronousSerialization, std::function<void(bool, std::string)> done) {
    // Also reached at once for an empty list, which therefore counts as a successful
    // serialization.
    if (next == records->size()) {
        done(true, {});
        return;
    }
    const std::shared_ptr<PropertyData>& record = (*records)[next];
    // The step continues from the serializer's callback, so texts are added one at a time and in
    // list order. The lambda shares ownership of the records and the texts but holds the container
    // as a plain pointer, so the container must outlive a running save. It is mutable because it
    // moves its captures into the next step.
    TrySerialize(record.get(), types_.Of<PropertyData>(), forceSynchronousSerialization,
                 [this, records, next, texts, forceSynchronousSerialization,
                  done = std::move(done)](bool success, std::string text) mutable {
                     const std::string& key = (*records)[next]->Key;
                     if (!success) {
                         Log::ErrorFormat("Unable to serialize property '{0}'. Data save will fail.", key);
                         // The first failure ends the chain: later records are not serialized, and
                         // since the callers push texts only on success, the store stays as it
                         // was.
                         done(false, text);
                         return;
                     }
                     texts->insert_or_assign(key, std::move(text));
                     SerializeEach(std::move(records), next + 1, std::move(texts),
                                   forceSynchronousSerialization, std::move(done));
                 });
}

void DictionaryDataContainer::KeepNewer(StringDictionary& texts, std::uint64_t generation) {
    // Saves can finish in another order than they were started. If save 5 holds a and b, and save
    // 6 has already written a, the claim for a fails and its text is replaced by the stored one,
    // while b keeps the text of save 5. The entry is replaced and not dropped, so the full set
    // that SaveAll pushes still contains the key.
    for (auto& [key, text] : texts)
        if (!ClaimWrite(key, generation))
            text = containerFormatter_->PullData(key).value_or(std::string());
}

void DictionaryDataContainer::SaveAll(const PropertiesDataMap& propertiesData,
                                      bool forceSynchronousSerialization, SaveCallback callback) {
    auto records = std::make_shared<std::vector<std::shared_ptr<PropertyData>>>();
    for (const auto& [key, record] : propertiesData)
        records->push_back(record);
    // Taken before serialization starts, so the number reflects the order of the save calls and
    // not the order in which their texts become ready.
    const std::uint64_t generation = NewGeneration();
    auto texts = std::make_shared<StringDictionary>();
    SerializeEach(records, 0, texts, forceSynchronousSerialization,
                  [this, texts, generation, callback = std::move(callback)](bool success, std::string error) {
                      if (!success) {
                          callback(false, error);
                          return;
                      }
                      KeepNewer(*texts, generation);
                      containerFormatter_->PushAllData(std::move(*texts));
                      Provider()->SaveAll([callback](bool saved) {
                          callback(saved, saved ? std::string() : ProviderSaveError);
                      });
                  });
}

void DictionaryDataContainer::SaveProperties(const PropertiesDataMap& propertiesData,
                                             bool forceSynchronousSerialization, SaveCallback callback) {
    auto records = std::make_shared<std::vector<std::shared_ptr<PropertyData>>>();
    // The provider is told the keys of the map, while the texts are stored under the Key of the
    // records, so the two must agree.
    std::vector<std::string> keys;
    for (const auto& [key, record] : propertiesData) {
        records->push_back(record);
        keys.push_back(key);
    }
    const std::uint64_t generation = NewGeneration();
    auto texts = std::make_shared<StringDictionary>();
    SerializeEach(
        records, 0, texts, forceSynchronousSerialization,
        [this, texts, keys, generation, callback = std::move(callback)](bool success, std::string error) {
            if (!success) {
                callback(false, error);
                return;
            }
            KeepNewer(*texts, generation);
            // Hands over just the texts of this save, where SaveAll hands over a complete set.
            containerFormatter_->PushSelectedData(*texts);
            Provider()->SaveProperties(
                keys, [callback](bool saved) { callback(saved, saved ? std::string() : ProviderSaveError); });
        });
}

void DictionaryDataContainer::SaveProperty(const std::shared_ptr<PropertyData>& propertyData,
                                           bool forceSynchronousSerialization,
                                           PropertySaveCallback callback) {
    const std::uint64_t generation = NewGeneration();
    TrySerialize(
        propertyData.get(), types_.Of<PropertyData>(), forceSynchronousSerialization,
        [this, propertyData, generation, callback = std::move(callback)](bool success, std::string text) {
            if (!success) {
                Log::ErrorFormat("Unable to serialize property '{0}'. Data save will fail.",
                                 propertyData->Key);
                callback(propertyData, false, text);
                return;
            }
            // If a newer save has already claimed the key, the older text is discarded. The
            // provider is still asked to save, so the caller gets a real result in either case.
            if (ClaimWrite(propertyData->Key, generation))
                containerFormatter_->PushData(propertyData->Key, std::move(text));
            Provider()->SaveProperty(propertyData->Key, [propertyData, callback](bool saved) {
                callback(propertyData, saved,
                         saved ? std::string() : "Data provider failed to save property.");
            });
        });
}

void DictionaryDataContainer::DeleteProperty(std::string_view key, bool forceSynchronousSerialization,
                                             IDataProvider::Callback callback) {
    DeleteProperties({std::string(key)}, forceSynchronousSerialization, std::move(callback));
}

void DictionaryDataContainer::DeleteProperties(const std::vector<std::string>& keys, bool,
                                               IDataProvider::Callback callback) {
    // Deletion works on a copy of the stored texts and needs no serialization, which is why the
    // flag is unnamed. The first key that is not found reports false before anything is pushed, so
    // the delete is all or nothing. A key listed twice also fails, because the second erase finds
    // nothing.
    StringDictionary copy = containerFormatter_->PullAllData();
    for (const std::string& key : keys)
        if (copy.erase(key) == 0) {
            callback(false);
            return;
        }
    // Removal works by pushing the complete remaining set, so it relies on PushAllData replacing
    // the old contents and not merging with them.
    containerFormatter_->PushAllData(std::move(copy));
    Provider()->SaveAll(std::move(callback));
}

} // namespace Velmora::Data
