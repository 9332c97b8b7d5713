#pragma once

#include "core/base/Event.h"
#include "runtime/objects/Component.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Runtime {
class GameObject;
namespace UI {
class Image;
}
} // namespace Runtime

namespace Velmora::CrossPromo {

class CrossPromoService;
class EmbeddedSquare;

// The menu's cross-promotion square: while the menu is open and cross-promotion is on, it asks
// the service every frame for a square, plays it into a texture of its own shown by its image
// control, and shows the frame around it once the first creative plays. When the square hides
// itself (no next creative, a click that hides) the player stays silent until the menu opens
// again. Missing controls are made on its object: a "Frame" behind and a clickable "Video".
class EmbeddedSquareAdPlayer : public Runtime::Cloneable<EmbeddedSquareAdPlayer> {
public:
    using ServiceLookup = std::function<CrossPromoService*()>;

    int renderTextureResolution = 512;
    Runtime::UI::Image* image = nullptr;
    Runtime::GameObject* frame = nullptr;
    bool isShowingAd = false;
    bool initialized = false;
    // The framework's service by default.
    ServiceLookup findService;

    EmbeddedSquareAdPlayer() = default;
    EmbeddedSquareAdPlayer(const EmbeddedSquareAdPlayer& other)
        : Cloneable(other), renderTextureResolution(other.renderTextureResolution), findService(other.findService) {}

    // When the menu opens, with whether cross-promotion is switched on.
    void Initialize(bool canShow);
    // When the menu closes, and after the no-ads purchase.
    void Deinitialize();
    // The square's button.
    void OnClick();

    [[nodiscard]] std::uint32_t RenderTexture() const { return renderTexture_; }
    [[nodiscard]] const std::shared_ptr<EmbeddedSquare>& CurrentAd() const { return currentAd_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowAd();
    void ReleaseTexture();

    std::uint32_t renderTexture_ = 0;
    std::shared_ptr<EmbeddedSquare> currentAd_;
    std::shared_ptr<EmbeddedSquare> retiring_;
    CrossPromoService* crossPromoService_ = nullptr;
    ScopedConnection firstShown_;
};

} // namespace Velmora::CrossPromo
