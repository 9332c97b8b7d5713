/*
 * Finds which configured sounds a bundle contains, decodes them and keeps the clips in one map by
 * sound key. Load does a batch within the call, while LoadAsync runs the same steps as a routine
 * that waits its turn on isLoading_ and takes one asset per frame. Both gather the batch in a
 * local map and merge it only at the end, so a refused batch adds nothing. TryGetClip reads the
 * shared map and Unload erases from it.
 */
#include "audio/ResourceBundleSoundLoader.h"

#include "core/facade/IBehaviourHostService.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "runtime/bundle/ResourceBundle.h"

#include <algorithm>

namespace Velmora::Audio {

using Configuration::SoundData;
using Configuration::SoundSource;

namespace {
// The search is confined to the part after the last slash, so a dot in a folder name is not taken
// for an extension: "assets/sfx.v2/click" gives an empty view, "assets/sfx/click.ogg" gives
// ".ogg". The view points into the argument's text, which must outlive it.
std::string_view ExtensionOf(std::string_view name) {
    const auto slash = name.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const auto dot = last.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view{} : last.substr(dot);
}

// Changes only A to Z ('A' is 65, and 65 + 32 = 97 is 'a'); other bytes, UTF-8 ones included, pass
// through whatever the locale.
std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

std::string Joined(const std::vector<std::string>& keys) {
    std::string text;
    for (const auto& key : keys)
        text += (text.empty() ? "" : ", ") + key;
    return text;
}
} // namespace

ResourceBundleSoundLoader::ResourceBundleSoundLoader(std::function<Engine::IBehaviourHostService*()> host)
    : host_(std::move(host)) {}

// Tells suspended routines, which share this flag, to stop before they touch the destroyed loader.
ResourceBundleSoundLoader::~ResourceBundleSoundLoader() {
    *alive_ = false;
}

std::string ResourceBundleSoundLoader::GetPathInResourceBundle(const SoundData& sound) {
    return Format("assets/{0}", sound.pathToAudioFile);
}

ResourceBundleSoundLoader::SoundsData
ResourceBundleSoundLoader::PrepareAudioAssetsToLoad(const SoundsData& soundsData,
                                                    const Runtime::ResourceBundle& bundle) {
    SoundsData kept;
    for (const auto& sound : soundsData)
        if (sound.soundSource == SoundSource::ResourceBundle)
            kept.push_back(sound);
    SoundsData result;
    for (const auto& name : bundle.AllAssetNames()) {
        if (!SupportedSoundFileTypes::IsAudioExtension(ExtensionOf(name)))
            continue;
        // The configured path is lowered before the comparison but the bundle's name is not:
        // "Sounds/Click.ogg" becomes "assets/sounds/click.ogg" and matches only that exact name.
        // Entries that share a path under different keys all match.
        for (const auto& sound : kept)
            if (AsciiLower(GetPathInResourceBundle(sound)) == name)
                result.push_back(sound);
    }
    return result;
}

std::vector<std::string> ResourceBundleSoundLoader::Duplicates(const SoundsData& toLoad) const {
    std::vector<std::string> duplicates;
    for (const auto& [key, clip] : loadedAudioClips_)
        if (std::any_of(toLoad.begin(), toLoad.end(), [&key = key](const auto& sound) { return sound.key == key; }))
            duplicates.push_back(key);
    return duplicates;
}

bool ResourceBundleSoundLoader::TryGetClip(const std::string& key, Runtime::AudioClipPtr& clip) const {
    const auto found = loadedAudioClips_.find(key);
    if (found == loadedAudioClips_.end())
        return false;
    clip = found->second;
    return true;
}

Runtime::AudioClipPtr ResourceBundleSoundLoader::LoadClip(const Runtime::ResourceBundle& bundle,
                                                          const SoundData& sound, bool& found) {
    const std::string name = AsciiLower(GetPathInResourceBundle(sound));
    const auto bytes = bundle.LoadAsset(name);
    // Tells a missing asset from one that does not decode: the first leaves false and a null clip,
    // the second leaves true and logs the decoder's error.
    found = bytes.has_value();
    if (!bytes)
        return nullptr;
    auto result = Runtime::DecodeAudioClip(*bytes, ExtensionOf(name), sound.key);
    if (!result)
        Log::Error(result.error);
    return result.clip;
}

std::optional<std::vector<std::string>>
ResourceBundleSoundLoader::Load(const SoundsData& soundsData,
                                const std::shared_ptr<Runtime::ResourceBundle>& bundle) {
    const SoundsData toLoad = PrepareAudioAssetsToLoad(soundsData, *bundle);
    if (const auto duplicates = Duplicates(toLoad); !duplicates.empty()) {
        Log::ErrorFormat("You are trying to load sound(s) that are already loaded. Please check your "
                         "configuration. Duplicated keys: {0}.",
                         Joined(duplicates));
        return std::nullopt;
    }
    std::map<std::string, Runtime::AudioClipPtr> loaded;
    std::vector<std::string> keys;
    for (const auto& sound : toLoad) {
        bool found = false;
        auto clip = LoadClip(*bundle, sound, found);
        if (!loaded.emplace(sound.key, std::move(clip)).second) {
            // Two entries of one key in one bundle: the batch is refused whole.
            Log::ErrorFormat("You are trying to load sound(s) that are already loaded. Please check your "
                             "configuration. Duplicated keys: {0}.",
                             sound.key);
            return std::nullopt;
        }
        keys.push_back(sound.key);
    }
    loadedAudioClips_.merge(loaded);
    // An empty list means that nothing in the bundle matched; it counts as success, unlike
    // nullopt.
    return keys;
}

void ResourceBundleSoundLoader::LoadAsync(const SoundsData& soundsData,
                                          const std::shared_ptr<Runtime::ResourceBundle>& bundle,
                                          KeysLoaded audioAssetsLoaded) {
    auto* host = host_ ? host_() : nullptr;
    if (host == nullptr || !host->StartRoutine(LoadRoutine(soundsData, bundle, audioAssetsLoaded, alive_))) {
        // Without a host nothing would ever run the load: report it at once.
        if (audioAssetsLoaded)
            audioAssetsLoaded(std::nullopt);
    }
}

// The parameters are taken by value because the coroutine outlives the call that started it, and
// references could dangle after a suspension. The shared alive flag stays readable once the loader
// is gone, so it is tested after each co_await, before a member is used.
Runtime::Routine ResourceBundleSoundLoader::LoadRoutine(SoundsData soundsData,
                                                        std::shared_ptr<Runtime::ResourceBundle> bundle,
                                                        KeysLoaded audioAssetsLoaded,
                                                        std::shared_ptr<bool> alive) {
    while (isLoading_) {
        co_await Runtime::EndOfFrame{};
        if (!*alive)
            co_return;
    }
    // No suspension lies between the loop's last test and this line, so of several waiting
    // routines one gets through and the others see true and keep waiting.
    isLoading_ = true;
    // Every path from here reports once and frees the loader for the next request.
    const auto finish = [this, &audioAssetsLoaded](std::optional<std::vector<std::string>> keys) {
        // Cleared before the callback runs, so a load requested from inside it does not have to
        // wait for this one.
        isLoading_ = false;
        if (audioAssetsLoaded)
            audioAssetsLoaded(std::move(keys));
    };
    const SoundsData toLoad = PrepareAudioAssetsToLoad(soundsData, *bundle);
    // Checked after the wait, so that clips merged by the load that just finished count as
    // duplicates too.
    if (const auto duplicates = Duplicates(toLoad); !duplicates.empty()) {
        Log::ErrorFormat("You are trying to load already loaded sound(s). Please check your configuration. "
                         "Duplicated keys: '{0}'",
                         Joined(duplicates));
        finish(std::nullopt);
        co_return;
    }
    std::map<std::string, Runtime::AudioClipPtr> loaded;
    std::vector<std::string> keys;
    for (const auto& sound : toLoad) {
        // Waits before each asset, the first included: three matching sounds take three waits,
        // while no match takes none and reports an empty list.
        co_await Runtime::NextFrame{};
        if (!*alive)
            co_return;
        bool found = false;
        auto clip = LoadClip(*bundle, sound, found);
        if (!found) {
            Log::ErrorFormat("There is no asset '{0}' in the ResourceBundle '{1}'.",
                             GetPathInResourceBundle(sound), bundle->Name());
            finish(std::nullopt);
            co_return;
        }
        if (!loaded.emplace(sound.key, std::move(clip)).second) {
            Log::ErrorFormat(
                "You are trying to load already loaded sound(s). Please check your configuration. "
                "Duplicated keys: '{0}'",
                sound.key);
            finish(std::nullopt);
            co_return;
        }
        keys.push_back(sound.key);
    }
    loadedAudioClips_.merge(loaded);
    finish(std::move(keys));
}

void ResourceBundleSoundLoader::Unload(const std::optional<std::vector<std::string>>& soundsAssetsToUnload) {
    if (!soundsAssetsToUnload) {
        Log::Warning("List of keys of sounds assets to unload is empty.");
        return;
    }
    // Counts real removals: unloading a and b with only a loaded gives 1 and no warning, while an
    // empty list gives 0 and warns.
    std::size_t removed = 0;
    for (const auto& key : *soundsAssetsToUnload)
        removed += loadedAudioClips_.erase(key);
    // Clips still playing stay alive through their voices and are freed with the last one.
    if (removed == 0)
        Log::Warning("No sounds to unload!");
}

} // namespace Velmora::Audio
