#pragma once

#include "crosspromo/DisplayedAdInfo.h"
#include "crosspromo/IAd.h"
#include "runtime/objects/Ref.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Runtime {
class GameObject;
class VideoPlayer;
} // namespace Runtime

namespace Velmora::CrossPromo {

class CrossPromoService;

// A cross-promotion video that the game draws itself: played into a texture by a video player
// that the square adds to its host object, moving on to the placement's next creative at the end
// of a video or on a click, and hiding when there is none. Main thread, except that `Show` may be
// called elsewhere (the playing then starts on the main thread); the click chain's end only
// clears the running flag.
class EmbeddedSquare final : public IAd, public std::enable_shared_from_this<EmbeddedSquare> {
public:
    using HideHandler = std::function<void(EmbeddedSquare&)>;
    static constexpr const char* PlainShowMessage =
        "This method is not supported for EmbeddedSquare. Cast your IAdUnit to EmbeddedSquare and invoke "
        "Show(RenderTexture, SceneObject).";

    EmbeddedSquare(std::string assetUrl, bool isVideo, DisplayedAdInfo info, std::weak_ptr<CrossPromoService> service);
    ~EmbeddedSquare() override;

    [[nodiscard]] Event<>& Shown() override { return shown_; }
    [[nodiscard]] Event<>& Hidden() override { return hidden_; }
    [[nodiscard]] Event<>& ShowFailed() override { return showFailed_; }
    [[nodiscard]] Event<>& Clicked() override { return clicked_; }

    // Not for squares: reported as unsupported.
    void Show() override;
    // Plays into `targetTexture` (a dynamic texture) with a player on `host`; `hideElementDisplayingAd`
    // is called when the square hides. A missing argument is an argument error.
    void Show(std::uint32_t targetTexture, Runtime::GameObject* host, HideHandler hideElementDisplayingAd);
    // The placement's next ready creative, or hides.
    void Next();
    void Click() override;
    void Hide() override;
    void Destroy() override { Hide(); }
    // The impression, when the square does not run it by itself.
    void Impress() override;
    void OnNoAdAvailable() { Hide(); }

    bool AutoExecuteImpression = true;
    bool AutoDisplayNextCreation = true;
    bool LoopCreationInManualMode = true;

    [[nodiscard]] const std::string& AssetUrl() const { return assetUrl_; }
    [[nodiscard]] bool IsVideo() const { return isVideo_; }
    [[nodiscard]] const DisplayedAdInfo& CurrentlyDisplayedAdInfo() const { return currentlyDisplayedAdInfo_; }
    [[nodiscard]] bool IsDestroyed() const { return isDestroyed_; }
    [[nodiscard]] bool IsClickRunning() const { return clickRunning_->load(); }
    [[nodiscard]] Runtime::VideoPlayer* Player() const;

private:
    [[nodiscard]] bool CanBeUsed() const;
    void StartPlaying();
    void OnVideoEnd();
    void ExecuteImpression();

    std::string assetUrl_;
    bool isVideo_ = true;
    DisplayedAdInfo currentlyDisplayedAdInfo_;
    const std::weak_ptr<CrossPromoService> service_;
    bool isDestroyed_ = false;
    std::uint32_t renderTexture_ = 0;
    Runtime::Ref<Runtime::GameObject> hostSceneObject_;
    Runtime::Ref<Runtime::VideoPlayer> player_;
    HideHandler hideElementDisplayingAd_;
    // Set while a click chain runs; cleared by its end, wherever that happens.
    std::shared_ptr<std::atomic<bool>> clickRunning_ = std::make_shared<std::atomic<bool>>(false);
    ScopedConnection videoEnded_;
    ScopedConnection videoFailed_;
    Event<> shown_;
    Event<> hidden_;
    Event<> showFailed_;
    Event<> clicked_;
};

} // namespace Velmora::CrossPromo
