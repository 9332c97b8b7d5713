#pragma once

#include "data/formatters/DictionaryProviderFormatter.h"
#include "data/providers/IDataProvider.h"

#include <memory>

namespace Velmora::Data {

// A provider over a flat string store whose keys of a profile carry the prefix "<profile>#".
// Subclasses give the store primitives, which take keys exactly as stored.
class DictionaryDataProvider : public IDataProvider {
public:
    static constexpr const char* ProfileStringSeparator = "#";

    // This family's data changes only through its own container, so it never raises these;
    // subscriptions are accepted.
    [[nodiscard]] Event<>& DataUpdated() override { return dataUpdated_; }
    [[nodiscard]] Event<const std::string&>& PropertyDataUpdated() override { return propertyDataUpdated_; }
    [[nodiscard]] Event<>& WillCheckDataConflict() override { return willCheckDataConflict_; }
    [[nodiscard]] Event<>& DataConflictChecked() override { return dataConflictChecked_; }
    [[nodiscard]] DataUpdateConflictEvent& DataUpdateConflict() override { return dataUpdateConflict_; }
    [[nodiscard]] ResolutionFinishedEvent& DataConflictResolutionFinished() override {
        return dataConflictResolutionFinished_;
    }

    [[nodiscard]] bool IsInitialized() const override { return isInitialized_; }
    void FormatterObject(const Instance& formatter) override;
    [[nodiscard]] Instance FormatterObject() const override { return formatterObject_; }
    [[nodiscard]] const std::shared_ptr<IDictionaryProviderFormatter>& Formatter() const {
        return formatter_;
    }
    [[nodiscard]] const std::string& DataIdentifier() const override { return dataIdentifier_; }
    void DataIdentifier(std::string value) override { dataIdentifier_ = std::move(value); }
    [[nodiscard]] const std::string& ProfileIdentifier() const override { return profileIdentifier_; }
    void ProfileIdentifier(std::string value) override { profileIdentifier_ = std::move(value); }
    [[nodiscard]] Data::SerializationFormat SerializationFormat() const override {
        return serializationFormat_;
    }
    void SerializationFormat(Data::SerializationFormat value) override { serializationFormat_ = value; }

    void Initialize(Callback callback) override;
    void Initialize(bool, Callback callback) override { Initialize(std::move(callback)); }
    void Deinitialize() override { isInitialized_ = false; }
    void LoadAll() override;
    void Load(std::string_view key) override;
    void SaveAll(Callback callback) override;
    void SaveProperties(const std::vector<std::string>& keys, Callback callback) override;
    void SaveProperty(std::string_view key, Callback callback) override;
    void DeleteAll(Callback callback) override;

    [[nodiscard]] std::string CreateProfileString(std::string_view baseString) const {
        return CreateProfileString(baseString, profileIdentifier_);
    }
    [[nodiscard]] static std::string CreateProfileString(std::string_view baseString,
                                                         std::string_view profileIdentifier);
    [[nodiscard]] std::string StripProfileString(std::string_view profileString) const;

protected:
    // The un-prefixed keys of the current data.
    [[nodiscard]] virtual std::vector<std::string> GetAllDataKeys() = 0;
    [[nodiscard]] virtual std::string GetString(std::string_view key) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    // False when the key cannot be stored; nothing is written then.
    virtual bool SetProfileString(std::string_view key, std::string_view value);
    virtual void DeleteProfileKey(std::string_view key);
    virtual void PersistAll(Callback callback) = 0;
    virtual void PersistSelectedKeys(const std::vector<std::string>& keys, Callback callback) = 0;
    virtual void PersistKey(std::string_view key, Callback callback) = 0;

    // The write steps of the saves; false when an entry could not be written.
    bool SetAllData();
    bool SetSelectedData(const std::vector<std::string>& keys);

private:
    Event<> dataUpdated_;
    Event<const std::string&> propertyDataUpdated_;
    Event<> willCheckDataConflict_;
    Event<> dataConflictChecked_;
    DataUpdateConflictEvent dataUpdateConflict_;
    ResolutionFinishedEvent dataConflictResolutionFinished_;
    bool isInitialized_ = false;
    Instance formatterObject_;
    std::shared_ptr<IDictionaryProviderFormatter> formatter_;
    std::string dataIdentifier_;
    std::string profileIdentifier_;
    Data::SerializationFormat serializationFormat_ = Data::SerializationFormat::Binary;
};

// Calls `callback` with `success` and the persist's own result both true.
[[nodiscard]] IDataProvider::Callback AndThen(bool success, IDataProvider::Callback callback);

} // namespace Velmora::Data
