/*
 * Passes the string primitives straight to one preferences store, with keys already prefixed by
 * the base classes. Sets and deletes go to the store at once, and PersistAll then saves it, also
 * for persists of single or selected keys. The chunk check compares the key index with the store
 * in both directions and changes neither.
 */
#include "data/providers/PreferencesDataProvider.h"

#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "runtime/prefs/PreferencesStore.h"

namespace Velmora::Data {

// The store is held by reference, so one passed in must outlive the provider.
PreferencesDataProvider::PreferencesDataProvider(Runtime::PreferencesStore* store)
    : store_(store != nullptr ? *store : Runtime::PreferencesStore::Instance()) {}

std::string PreferencesDataProvider::GetString(std::string_view key) const {
    return store_.GetString(key);
}

void PreferencesDataProvider::SetString(std::string_view key, std::string_view value) {
    store_.SetString(key, value);
}

void PreferencesDataProvider::DeleteKey(std::string_view key) {
    store_.DeleteKey(key);
}

// Walks the index to find bad chunks, then the numbering, then the store to find unlisted ones.
// With prefix "c" and index "c0;c2", both holding text, n = 1 looks for "c1", fails, and the
// numbering is reported.
std::string PreferencesDataProvider::CheckStoredChunks(std::string_view chunkKeyPrefix, std::string& found) {
    const std::string indexKey = KeysCache().GetProfileMetadataKey();
    const std::string storedPrefix = CreateProfileString(chunkKeyPrefix);
    // This is the cached index if one is already loaded, not a fresh read of the store.
    const auto& listed = KeysCache().Keys();
    constexpr int text = static_cast<int>(Runtime::PreferenceKind::String);
    found.clear();
    // Adds lines such as "p1#c0 = abc" or "p1#c1 (missing)"; a value that is not text is shown by
    // its kind number only.
    const auto describe = [&](const std::string& storedKey) {
        const auto kind = store_.KindOf(storedKey);
        found += storedKey + (!kind           ? " (missing)"
                              : *kind == text ? " = " + store_.GetString(storedKey)
                                              : " (of kind " + std::to_string(*kind) + ")");
        found += '\n';
    };
    std::string problem;
    // Keeps the first reason only; the checks still run on, so that `found` is complete.
    const auto note = [&](std::string why) {
        if (problem.empty())
            problem = std::move(why);
    };

    describe(indexKey);
    // A missing index is no problem in itself: with no chunks stored either, the result stays
    // empty.
    if (const auto kind = store_.KindOf(indexKey); kind && *kind != text)
        note(Format("its key index '{0}' is not text", indexKey));
    for (const std::string& key : listed) {
        const std::string storedKey = CreateProfileString(key);
        describe(storedKey);
        const auto kind = store_.KindOf(storedKey);
        if (!kind)
            note(Format("its key index '{0}' names chunk '{1}', which is missing", indexKey, storedKey));
        else if (*kind != text)
            note(Format("its key index '{0}' names chunk '{1}', which holds a value of another kind", indexKey,
                        storedKey));
        else if (store_.GetString(storedKey).empty())
            note(Format("its key index '{0}' names chunk '{1}', which is empty", indexKey, storedKey));
    }
    // The index is a set: chunks numbered 0 to n-1 are exactly n keys of the prefix.
    for (std::size_t n = 0; n < listed.size(); ++n)
        if (!listed.contains(std::string(chunkKeyPrefix) + std::to_string(n)))
            note(Format("its key index '{0}' does not number its chunks 0 to {1}", indexKey, listed.size() - 1));
    // For profile "p1" and prefix "c", "p1#c2" leaves "2" and is checked, while "p1#cx" leaves "x"
    // and is skipped as another entry sharing the prefix.
    for (const std::string& storedKey : store_.KeysStartingWith(storedPrefix)) {
        const std::string_view number = std::string_view(storedKey).substr(storedPrefix.size());
        if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos ||
            listed.contains(StripProfileString(storedKey)))
            continue;
        describe(storedKey);
        note(listed.empty() ? Format("chunk '{0}' is stored without its key index '{1}'", storedKey, indexKey)
                            : Format("chunk '{0}' is stored but its key index '{1}' does not list it",
                                     storedKey, indexKey));
    }
    return problem;
}

// Saves and calls back before returning.
void PreferencesDataProvider::PersistAll(Callback callback) {
    const Runtime::PreferencesResult result = store_.Save();
    if (!result)
        Log::ErrorFormat("Unable to write the preferences store for data '{0}': {1}", DataIdentifier(),
                         result.message);
    if (callback)
        callback(result.succeeded);
}

} // namespace Velmora::Data
