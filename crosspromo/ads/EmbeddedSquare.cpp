/*
 * Plays a cross-promotion video into a texture supplied by the game, using a player component
 * attached to the game's host object. `Show` stores texture, host and hide handler, and
 * `StartPlaying` does the work on the main thread. When a video ends or is clicked, the square
 * either moves on to another creative within the same object or hides. `Hide` is final: it marks
 * the ad destroyed, and a new ad is needed to show again.
 */
#include "crosspromo/ads/EmbeddedSquare.h"

#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"
#include "core/utility/ThreadUtility.h"
#include "crosspromo/CrossPromoConfigNode.h"
#include "crosspromo/CrossPromoService.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/video/VideoPlayer.h"

#include <exception>

namespace Velmora::CrossPromo {

using Utility::ThreadUtility;

EmbeddedSquare::EmbeddedSquare(std::string assetUrl, bool isVideo, DisplayedAdInfo info,
                               std::weak_ptr<CrossPromoService> service)
    : assetUrl_(std::move(assetUrl)), isVideo_(isVideo), currentlyDisplayedAdInfo_(std::move(info)),
      service_(std::move(service)) {}

// The player is a component of the game's host object, which can outlive this ad, so it has to be
// removed explicitly. After `Hide` the pointer is already null.
EmbeddedSquare::~EmbeddedSquare() {
    if (player_)
        Runtime::Destroy(player_.Get());
}

Runtime::VideoPlayer* EmbeddedSquare::Player() const {
    return player_.Get();
}

// The report may throw or merely log, depending on the error policy, so callers must still act on
// a false result.
bool EmbeddedSquare::CanBeUsed() const {
    if (!isDestroyed_)
        return true;
    ReportDisposed();
    return false;
}

void EmbeddedSquare::Show() {
    Exceptions::Throw(NotSupportedException(PlainShowMessage));
}

// Nothing is stored until every argument has passed, so a refused call leaves earlier values
// alone. A texture of 0 counts as missing.
void EmbeddedSquare::Show(std::uint32_t targetTexture, Runtime::GameObject* host, HideHandler hideElementDisplayingAd) {
    if (!CanBeUsed()) {
        showFailed_.Raise();
        return;
    }
    if (!hideElementDisplayingAd) {
        Exceptions::Throw(ArgumentNullException("hideElementDisplayingAdHandler"));
        return;
    }
    if (host == nullptr) {
        Exceptions::Throw(ArgumentNullException("host"));
        return;
    }
    if (targetTexture == 0) {
        Exceptions::Throw(ArgumentNullException("targetTexture"));
        return;
    }
    hideElementDisplayingAd_ = std::move(hideElementDisplayingAd);
    hostSceneObject_ = host;
    renderTexture_ = targetTexture;
    if (ThreadUtility::IsMainThread()) {
        StartPlaying();
        return;
    }
    // The ad may be released before the queued call runs; the weak pointer then turns it into a
    // no-op.
    ThreadUtility::ExecuteOnMainThread([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->StartPlaying();
    });
}

void EmbeddedSquare::StartPlaying() {
    // `Hide` may have run between queueing and this point.
    if (isDestroyed_ || !hostSceneObject_)
        return;
    // `Next` comes through here again and reuses the player.
    if (!player_)
        player_ = &hostSceneObject_->AddComponent<Runtime::VideoPlayer>();
    Runtime::VideoPlayer& player = *player_;
    player.targetTexture = renderTexture_;
    // Loops only in manual mode with looping on. In automatic mode the end of the video must lead
    // to `Next`.
    player.isLooping = !AutoDisplayNextCreation && LoopCreationInManualMode;
    player.url = assetUrl_;
    videoEnded_ = player.loopPointReached().Add([this] { OnVideoEnd(); });
    bool failed = false;
    videoFailed_ = player.errorReceived().Add([&failed](const std::string& why) {
        Log::WarningFormat("[CP] The embedded square's creative cannot be played: {0}", why);
        failed = true;
    });
    player.Play();
    // The handler refers to the local `failed`, so it must not outlive this call. Only errors
    // raised during `Play` are therefore caught.
    videoFailed_.Disconnect();
    if (failed) {
        // Nothing was seen: no impression, and the square gives its place up.
        showFailed_.Raise();
        Hide();
        return;
    }
    shown_.Raise();
    Log::Info("[CP] Show embedded square with promoted app id " + currentlyDisplayedAdInfo_.promotedAppId + ".");
    if (AutoExecuteImpression)
        ExecuteImpression();
}

// Also advances the placement's queue, so a later `Next` draws from a queue that has moved on.
void EmbeddedSquare::ExecuteImpression() {
    if (const auto service = service_.lock())
        service->ExecuteImpression(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo_);
}

void EmbeddedSquare::OnVideoEnd() {
    if (isDestroyed_)
        return;
    if (AutoDisplayNextCreation) {
        videoEnded_.Disconnect();
        Next();
    } else if (!LoopCreationInManualMode) {
        videoEnded_.Disconnect();
        Hide();
    }
}

// Takes the creative out of a fresh ad object and plays it in this one, so the game's event
// subscriptions, texture and host stay valid. With no ad, or no service left, the square hides.
void EmbeddedSquare::Next() {
    if (!CanBeUsed()) {
        showFailed_.Raise();
        return;
    }
    const auto service = service_.lock();
    const auto next = service ? std::dynamic_pointer_cast<EmbeddedSquare>(
                                    service->GetAd(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo_.placementIdentifier))
                              : nullptr;
    if (!next) {
        Hide();
        return;
    }
    assetUrl_ = next->assetUrl_;
    isVideo_ = next->isVideo_;
    currentlyDisplayedAdInfo_ = next->currentlyDisplayedAdInfo_;
    StartPlaying();
}

void EmbeddedSquare::Click() {
    try {
        if (!CanBeUsed())
            return;
        // Ignores further clicks until the running chain has finished.
        if (clickRunning_->exchange(true))
            return;
        // Must come before `Next`, which replaces the ad info: the click belongs to the creative
        // on screen now. The callback holds the flag, not the ad, since the chain may end after
        // the ad is gone.
        if (const auto service = service_.lock())
            service->ExecuteClickAsync(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo_,
                                       [running = clickRunning_] { *running = false; });
        else
            *clickRunning_ = false;
        clicked_.Raise();
        const auto service = service_.lock();
        const auto node = service ? service->ConfigNode() : nullptr;
        // Without a service or node, a click shows the next video.
        const EmbeddedSquareBehaviourOnClick behaviour =
            node ? node->embeddedSquareConfiguration.behaviourOnClick : EmbeddedSquareBehaviourOnClick::ShowNextVideo;
        switch (behaviour) {
        case EmbeddedSquareBehaviourOnClick::DoNothing: break;
        case EmbeddedSquareBehaviourOnClick::Hide: Hide(); break;
        case EmbeddedSquareBehaviourOnClick::ShowNextVideo: Next(); break;
        default:
            Exceptions::Throw(ArgumentOutOfRangeException("behaviourOnClick",
                                                          "Specified argument was out of the range of valid values."));
        }
    } catch (const std::exception& error) {
        Log::ErrorFormat("[CP] Exception during click.\n{0}", std::string(error.what()));
    }
}

void EmbeddedSquare::Hide() {
    if (!CanBeUsed())
        return;
    // Set first, so that a handler calling `Hide` again is stopped by `CanBeUsed`.
    isDestroyed_ = true;
    videoEnded_.Disconnect();
    if (player_) {
        player_->Stop();
        Runtime::Destroy(player_.Get());
        player_ = nullptr;
    }
    if (hideElementDisplayingAd_)
        hideElementDisplayingAd_(*this);
    hostSceneObject_ = nullptr;
    renderTexture_ = 0;
    hidden_.Raise();
    // `Hidden` is raised once; its subscribers are then dropped.
    hidden_.Clear();
    hideElementDisplayingAd_ = nullptr;
}

void EmbeddedSquare::Impress() {
    if (!CanBeUsed())
        return;
    // In automatic mode `StartPlaying` has already sent the impression, so a second one is not
    // counted.
    if (!AutoExecuteImpression)
        ExecuteImpression();
}

} // namespace Velmora::CrossPromo
