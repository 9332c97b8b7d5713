/*
 * Moves data between a formatter, which uses plain keys, and a string store, whose keys carry the
 * profile prefix. Loading reads stored strings into the formatter; saving writes the formatter's
 * strings first and then calls a Persist method with a callback that joins both outcomes. A
 * formatter has to be set before any load or save.
 */
#include "data/providers/DictionaryDataProvider.h"

#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"
#include "data/DataTypes.h"

namespace Velmora::Data {

// The caller's callback gets true only if both the writes and the persisting succeeded, and it may
// be empty. Everything is captured by value, so the result may arrive after the save method has
// returned.
IDataProvider::Callback AndThen(bool success, IDataProvider::Callback callback) {
    return [success, callback = std::move(callback)](bool persisted) {
        if (callback)
            callback(success && persisted);
    };
}

void DictionaryDataProvider::FormatterObject(const Instance& formatter) {
    formatterObject_ = formatter;
    formatter_ = InstanceAs<IDictionaryProviderFormatter>(formatter);
    if (!formatter_) {
        // A refused object leaves the provider with no formatter at all, not with the previous
        // one.
        formatterObject_ = {};
        Exceptions::Throw(InvalidCastException(
            "Invalid formatter type. Formatter has to implement IDictionaryProviderFormatter interface"));
    }
}

void DictionaryDataProvider::Initialize(Callback callback) {
    Log::InfoFormat("Initialize Dictionary Data Provider with identifier '{0}' and profile '{1}'",
                    dataIdentifier_, profileIdentifier_);
    isInitialized_ = true;
    if (callback)
        callback(true);
}

void DictionaryDataProvider::LoadAll() {
    StringDictionary data;
    for (const std::string& key : GetAllDataKeys())
        data.insert_or_assign(key, GetString(CreateProfileString(key)));
    formatter_->SetAllData(std::move(data));
}

void DictionaryDataProvider::Load(std::string_view key) {
    formatter_->SetData(key, GetString(CreateProfileString(key)));
}

bool DictionaryDataProvider::SetProfileString(std::string_view key, std::string_view value) {
    SetString(CreateProfileString(key), value);
    return true;
}

void DictionaryDataProvider::DeleteProfileKey(std::string_view key) {
    DeleteKey(CreateProfileString(key));
}

bool DictionaryDataProvider::SetAllData() {
    bool written = true;
    // The write stands to the left of && so that one failure does not skip the remaining keys.
    for (const auto& [key, value] : formatter_->GetAllData())
        written = SetProfileString(key, value) && written;
    for (const std::string& key : formatter_->KeysToRemove())
        DeleteProfileKey(key);
    // Without this the next save would delete the same keys again, even those it had just written.
    formatter_->KeysToRemove().clear();
    return written;
}

bool DictionaryDataProvider::SetSelectedData(const std::vector<std::string>& keys) {
    bool written = true;
    // A key the formatter does not have is stored as an empty string. Pending removals are not
    // handled here but wait for SetAllData.
    for (const std::string& key : keys)
        written = SetProfileString(key, formatter_->GetData(key).value_or(std::string())) && written;
    return written;
}

void DictionaryDataProvider::SaveAll(Callback callback) {
    const bool written = SetAllData();
    PersistAll(AndThen(written, std::move(callback)));
}

void DictionaryDataProvider::SaveProperties(const std::vector<std::string>& keys, Callback callback) {
    const bool written = SetSelectedData(keys);
    // Persisting works on stored names, so the keys need the same prefix that the writes used.
    std::vector<std::string> stored;
    for (const std::string& key : keys)
        stored.push_back(CreateProfileString(key));
    PersistSelectedKeys(stored, AndThen(written, std::move(callback)));
}

void DictionaryDataProvider::SaveProperty(std::string_view key, Callback callback) {
    const bool written = SetProfileString(key, formatter_->GetData(key).value_or(std::string()));
    PersistKey(CreateProfileString(key), AndThen(written, std::move(callback)));
}

void DictionaryDataProvider::DeleteAll(Callback callback) {
    for (const std::string& key : GetAllDataKeys())
        DeleteProfileKey(key);
    PersistAll(std::move(callback));
}

std::string DictionaryDataProvider::CreateProfileString(std::string_view baseString,
                                                        std::string_view profileIdentifier) {
    if (profileIdentifier.empty())
        return std::string(baseString);
    std::string text;
    text.reserve(profileIdentifier.size() + 1 + baseString.size());
    return text.append(profileIdentifier).append(ProfileStringSeparator).append(baseString);
}

std::string DictionaryDataProvider::StripProfileString(std::string_view profileString) const {
    if (profileIdentifier_.empty())
        return std::string(profileString);
    // The 1 counts the separator. With a three-character identifier the prefix is 4, so a
    // nine-character key keeps its last five, and one of four or fewer gives an empty string. The
    // prefix text is not compared, so pass only keys of the current profile.
    const std::size_t prefix = profileIdentifier_.size() + 1;
    return prefix < profileString.size() ? std::string(profileString.substr(prefix)) : std::string();
}

} // namespace Velmora::Data
