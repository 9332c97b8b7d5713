#pragma once

#include "audio/configuration/AudioConfigNode.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/routines/Routine.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Runtime {
class ResourceBundle;
}

namespace Velmora::Engine {
class IBehaviourHostService;
}

namespace Velmora::Audio {

// Clips of the "ResourceBundle" sounds, read from bundles and kept by sound key until unloaded
// (one clip per key). Asynchronous loads run one at a time, one asset per frame, as routines of
// the behaviour host. Main thread only.
class ResourceBundleSoundLoader {
public:
    using SoundsData = std::vector<Configuration::SoundData>;
    using KeysLoaded = std::function<void(std::optional<std::vector<std::string>>)>;

    explicit ResourceBundleSoundLoader(std::function<Engine::IBehaviourHostService*()> host);
    ~ResourceBundleSoundLoader();
    ResourceBundleSoundLoader(const ResourceBundleSoundLoader&) = delete;
    ResourceBundleSoundLoader& operator=(const ResourceBundleSoundLoader&) = delete;

    // The keys loaded; none when some key is loaded already (nothing is loaded then).
    std::optional<std::vector<std::string>> Load(const SoundsData& soundsData,
                                                 const std::shared_ptr<Runtime::ResourceBundle>& bundle);
    // Reports once, with the keys loaded or with none on any failure, and always frees the loader.
    void LoadAsync(const SoundsData& soundsData, const std::shared_ptr<Runtime::ResourceBundle>& bundle,
                   KeysLoaded audioAssetsLoaded);
    void Unload(const std::optional<std::vector<std::string>>& soundsAssetsToUnload);

    // The bundle's sound entries, in the bundle's asset order.
    [[nodiscard]] static SoundsData PrepareAudioAssetsToLoad(const SoundsData& soundsData,
                                                             const Runtime::ResourceBundle& bundle);
    [[nodiscard]] static std::string GetPathInResourceBundle(const Configuration::SoundData& sound);

    [[nodiscard]] bool IsLoading() const { return isLoading_; }
    [[nodiscard]] bool HasClips() const { return !loadedAudioClips_.empty(); }
    // The clip under the key; none (and false) when the key is not loaded.
    [[nodiscard]] bool TryGetClip(const std::string& key, Runtime::AudioClipPtr& clip) const;

private:
    [[nodiscard]] std::vector<std::string> Duplicates(const SoundsData& toLoad) const;
    [[nodiscard]] static Runtime::AudioClipPtr LoadClip(const Runtime::ResourceBundle& bundle,
                                                        const Configuration::SoundData& sound, bool& found);
    Runtime::Routine LoadRoutine(SoundsData soundsData, std::shared_ptr<Runtime::ResourceBundle> bundle,
                                 KeysLoaded audioAssetsLoaded, std::shared_ptr<bool> alive);

    std::function<Engine::IBehaviourHostService*()> host_;
    std::map<std::string, Runtime::AudioClipPtr> loadedAudioClips_;
    bool isLoading_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace Velmora::Audio
