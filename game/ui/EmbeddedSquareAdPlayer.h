#pragma once

#include "runtime/objects/Component.h"

namespace Runtime {
class GameObject;
}

namespace Game::UI {

// The menu's place for the cross-promotion square. Until the cross-promotion service plays squares
// it shows nothing: the place and its frame stay hidden, whatever the menu asks.
class EmbeddedSquareAdPlayer final : public Runtime::Cloneable<EmbeddedSquareAdPlayer> {
public:
    int renderTextureResolution = 512;
    Runtime::GameObject* frame = nullptr;
    bool isShowingAd = false;
    bool initialized = false;

    EmbeddedSquareAdPlayer() = default;
    EmbeddedSquareAdPlayer(const EmbeddedSquareAdPlayer& other)
        : Cloneable(other), renderTextureResolution(other.renderTextureResolution) {}

    // The menu shows: squares may play when the cross-promotion service is active.
    void Initialize(bool vuxoActive);
    // The menu hides, or no-ads was bought: nothing plays.
    void Deinitialize();

protected:
    void Awake() override;
};

} // namespace Game::UI
