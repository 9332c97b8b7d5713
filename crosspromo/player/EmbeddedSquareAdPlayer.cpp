/*
 * Plays an embedded square ad into a texture shown by a UI image with a frame around it. Awake
 * builds the missing UI parts, Initialize creates the texture and finds the service, and Update
 * then polls until an ad is available and calls ShowAd. Frame and image stay invisible until the
 * ad reports that it is shown, and its hide callback conceals them again. Deinitialize and
 * OnDestroy both hide a current ad before they release the texture it draws into.
 */
#include "crosspromo/player/EmbeddedSquareAdPlayer.h"

#include "core/Core.h"
#include "crosspromo/CrossPromoService.h"
#include "crosspromo/ads/EmbeddedSquare.h"
#include "runtime/objects/GameObject.h"
#include "runtime/render/DynamicTextures.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"

namespace Velmora::CrossPromo {

using namespace Runtime::UI;

void EmbeddedSquareAdPlayer::Awake() {
    if (auto* own = gameObject().GetComponent<Image>())
        own->colour.a = 0.0f;
    if (frame == nullptr) {
        Runtime::GameObject& made = CreateUiObject(gameObject(), "Frame");
        RectOf(made).layout = {{-0.04f, -0.04f}, {1.04f, 1.04f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
        made.AddComponent<Image>().colour = {0.95f, 0.75f, 0.15f, 1.0f};
        frame = &made;
    }
    if (image == nullptr) {
        Runtime::GameObject& made = CreateUiObject(gameObject(), "Video");
        RectOf(made).layout = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
        image = &made.AddComponent<Image>();
        // Starts fully transparent, so an empty image is not seen before the first shown event.
        image->colour = {1.0f, 1.0f, 1.0f, 0.0f};
        made.AddComponent<Button>().onClick.Add([this] { OnClick(); });
    }
    frame->SetActive(false);
}

void EmbeddedSquareAdPlayer::Initialize(bool canShow) {
    if (frame != nullptr)
        frame->SetActive(false);
    if (!canShow)
        return;
    // Releasing first keeps a repeated Initialize from leaking the previous texture. A resolution
    // of zero or less becomes 1 on the next line.
    ReleaseTexture();
    const int side = std::max(renderTextureResolution, 1);
    renderTexture_ = Runtime::DynamicTextures::Current().Create(side, side);
    if (image != nullptr) {
        Sprite sprite;
        sprite.name = "EmbeddedSquare";
        sprite.texture = renderTexture_;
        sprite.size = {static_cast<float>(side), static_cast<float>(side)};
        image->sprite = sprite;
    }
    crossPromoService_ = findService ? findService() : Core::GetService<CrossPromoService>();
    initialized = true;
}

void EmbeddedSquareAdPlayer::Update() {
    // An ad that hid itself is released here, outside its own call stack, and before the early
    // return so that it happens in any state.
    retiring_.reset();
    if (!initialized || isShowingAd || crossPromoService_ == nullptr ||
        !crossPromoService_->IsAdAvailable(AdUnit::EmbeddedSquare))
        return;
    ShowAd();
}

void EmbeddedSquareAdPlayer::ShowAd() {
    // Deinitialize clears this flag but hiding does not, so Update won't start another ad after
    // this one hides.
    isShowingAd = true;
    currentAd_ = std::dynamic_pointer_cast<EmbeddedSquare>(crossPromoService_->GetAd(AdUnit::EmbeddedSquare));
    if (!currentAd_)
        return;
    // The handler disconnects itself on its first run, so later shown events do not reveal the
    // frame again.
    firstShown_ = currentAd_->Shown().Add([this] {
        firstShown_.Disconnect();
        if (frame != nullptr)
            frame->SetActive(true);
        if (image != nullptr)
            image->colour.a = 1.0f;
    });
    // The square may hide inside its own show (an unplayable file): keep it alive through the call.
    const auto ad = currentAd_;
    ad->Show(renderTexture_, &gameObject(), [this](EmbeddedSquare&) {
        firstShown_.Disconnect();
        // The square calls from inside itself: it is let go at the next frame.
        retiring_ = std::move(currentAd_);
        if (frame != nullptr)
            frame->SetActive(false);
        if (image != nullptr)
            image->colour.a = 0.0f;
    });
}

void EmbeddedSquareAdPlayer::Deinitialize() {
    isShowingAd = false;
    initialized = false;
    if (currentAd_) {
        firstShown_.Disconnect();
        // Moving the pointer out first empties currentAd_, so a hide callback finds nothing to
        // retire, while the local keeps the ad alive until Hide returns.
        const auto ad = std::move(currentAd_);
        ad->Hide();
    }
    if (image != nullptr) {
        // The sprite refers to the texture by its handle, so it is dropped before the texture is
        // released.
        image->sprite.reset();
        image->colour.a = 0.0f;
    }
    ReleaseTexture();
}

void EmbeddedSquareAdPlayer::OnClick() {
    // The local copy keeps the ad alive should the click lead to its hide callback.
    if (const auto ad = currentAd_)
        ad->Click();
}

void EmbeddedSquareAdPlayer::OnDestroy() {
    firstShown_.Disconnect();
    if (currentAd_) {
        const auto ad = std::move(currentAd_);
        ad->Hide();
    }
    ReleaseTexture();
}

void EmbeddedSquareAdPlayer::ReleaseTexture() {
    // Zero means no texture, which makes a second release, such as OnDestroy after Deinitialize,
    // do nothing.
    if (renderTexture_ != 0)
        Runtime::DynamicTextures::Current().Release(renderTexture_);
    renderTexture_ = 0;
}

} // namespace Velmora::CrossPromo
