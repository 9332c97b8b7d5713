/*
 * Waking hides the square's frame, if one is set, and then its own object; initializing and
 * deinitializing change flags and hide nothing.
 */
#include "game/ui/EmbeddedSquareAdPlayer.h"

#include "runtime/objects/GameObject.h"

namespace Game::UI {

void EmbeddedSquareAdPlayer::Awake() {
    if (frame != nullptr)
        frame->SetActive(false);
    gameObject().SetActive(false);
}

void EmbeddedSquareAdPlayer::Initialize(bool vuxoActive) { initialized = vuxoActive; }

void EmbeddedSquareAdPlayer::Deinitialize() {
    initialized = false;
    isShowingAd = false;
}

} // namespace Game::UI
