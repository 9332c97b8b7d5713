/*
 * Builds the game's modal windows and a small developer panel under the canvas, then hands the
 * modals to the controller. A window is made from its template, a binding step looks up its
 * labels, images and panels by path below its root, its buttons get handlers that call the
 * window's own methods, and its address goes into the controller's slot. The handlers hold plain
 * pointers to the window or the controller, so both must stay in place while the buttons can be
 * pressed. Paths are plain strings matched against the template's object names, so renaming an
 * object in a template means changing its path here too.
 */
#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "game/GameController.h"
#include "game/records/SaveData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Elements.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/Modals.h"
#include "game/ui/RevolverMiniGame.h"
#include "game/ui/UIController.h"
#include "game/ui/UiBuild.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/WindowLinks.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

// The modals from their templates ("Prefabs/UI/PauseModal"), each dimming the screen under a panel
// in its own colours; their parts are found by name and their buttons wired here, so
// "Canvas/PauseModal/Panel/Resume" is the resume button. The blocking flags are template fields.
namespace Game::UI {
namespace {

// Red, green, blue and alpha, from 0 to 1. An alpha of 0 leaves a panel with nothing to see, which
// suits one that only groups its children.
constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec4 kGreen{0.2f, 0.75f, 0.3f, 1.0f};
constexpr glm::vec4 kRed{0.85f, 0.25f, 0.25f, 1.0f};

using Links::LabelAt;
using Links::ObjectAt;
using Links::Wire;

// Returns the finished button so that the caller can go on to caption it. The action is added to
// `onClick` as one more listener and does not replace what is already there.
template <typename F> CustomButton& Button(Runtime::GameObject& parent, const std::string& name, const std::string& key,
                                           glm::vec2 min, glm::vec2 max, glm::vec4 colour, F action) {
    CustomButton& button = Build::KeyButton(parent, name, key, min, max, colour);
    button.onClick.Add(std::move(action));
    return button;
}

// Gives a raw pointer for the modal fields declared as plain pointers; `RectAt` below keeps the
// `Ref` for the fields declared that way.
template <typename T> T* PartAt(const Runtime::GameObject& root, std::string_view path) {
    return ChildPart<T>(root, path).Get();
}

Runtime::Ref<Runtime::UI::RectTransform> RectAt(const Runtime::GameObject& root, std::string_view path) {
    return ChildPart<Runtime::UI::RectTransform>(root, path);
}

// Fills the modal's fields and wires its three buttons first, and adds the drum last. That order
// matters because the drum part can leave early, and the modal must be usable by then.
void BindOfflineEarnings(OfflineEarningsModal& modal) {
    const Runtime::GameObject& root = modal.gameObject();
    OfflineEarningsModal* const at = &modal;
    modal.glowImage = RectAt(root, "Panel/Glow");
    modal.rewardLabel = LabelAt(root, "Panel/Reward/Label");
    modal.buttonsPanel = PartAt<Runtime::UI::CanvasGroup>(root, "Panel/Buttons");
    modal.adPanel = ObjectAt(root, "Panel/Buttons/AdPanel");
    modal.freePanel = ObjectAt(root, "Panel/Buttons/FreePanel");
    modal.claimButton = ObjectAt(root, "Panel/Buttons/Claim");
    // The claim button serves twice: as the object held in `claimButton` and as the rectangle for
    // the unmultiplied position.
    modal.normalCurrencyPosition = RectAt(root, "Panel/Buttons/Claim");
    modal.multipliedCurrencyPosition = RectAt(root, "Panel/Buttons/AdPanel/Multiply");
    // Both Multiply buttons call the same method, so the choice between showing a video and
    // multiplying for free is not made here.
    Wire(root, "Panel/Buttons/AdPanel/Multiply", [at] { at->Multiply(); });
    Wire(root, "Panel/Buttons/FreePanel/Multiply", [at] { at->Multiply(); });
    Wire(root, "Panel/Buttons/Claim", [at] { at->Claim(); });
    // The drum that draws the multiplier sits on the glow and writes the reward into the modal's
    // label; without its template the modal's stand-in draws x1.
    Runtime::GameObject* glow = ObjectAt(root, "Panel/Glow");
    const auto* drum = Velmora::Engine::SceneObjectTemplates::Load("Prefabs/UI/RevolverMiniGame");
    // Leaving here keeps `revolverMiniGame` null, its default, and the buttons wired above still
    // work.
    if (glow == nullptr || drum == nullptr)
        return;
    // Parented to the glow, the drum follows it when it moves, turns or scales.
    Runtime::GameObject& made = Runtime::Instantiate(*drum, &glow->transform());
    made.SetName("RevolverMiniGame");
    auto& rect = Runtime::UI::RectOf(made);
    // Equal minimum and maximum anchors pin the drum to the glow's centre, so its size does not
    // stretch with the glow. The scale then halves it: a drum 400 units wide in its template shows
    // as 200.
    rect.layout.anchorMin = rect.layout.anchorMax = {0.5f, 0.5f};
    rect.scale = glm::vec2(0.5f);
    if (auto* revolver = made.GetComponent<RevolverMiniGame>()) {
        // `Bind` comes before `cashText` is read and replaced. Called afterwards, it could
        // overwrite the modal's label with one of the drum's own.
        revolver->Bind();
        if (auto* own = revolver->cashText.Get())
            own->gameObject().SetActive(false);
        // Drum and modal now share one label, so a reward written by either shows in the same
        // place.
        revolver->cashText = Runtime::Ref<Velmora::Localization::Label>(modal.rewardLabel);
        modal.revolverMiniGame = revolver;
    }
}

void BindFbLogin(FbLoginModal& modal) {
    const Runtime::GameObject& root = modal.gameObject();
    FbLoginModal* const at = &modal;
    modal.coinsVariantPanel = ObjectAt(root, "Panel/Coins");
    modal.coinsRewardLabel = LabelAt(root, "Panel/Coins/Reward/Label");
    modal.carVariantPanel = ObjectAt(root, "Panel/Car");
    modal.carImage = PartAt<Runtime::UI::Image>(root, "Panel/Car/Image");
    modal.carNameLabel = LabelAt(root, "Panel/Car/Name/Label");
    // The login button's rectangle doubles as the currency icon's position; no separate object is
    // looked up for it.
    modal.currencyIconTransform = RectAt(root, "Panel/Login");
    Wire(root, "Panel/Login", [at] { at->FbLogin(); });
    Wire(root, "Panel/Close", [at] { at->Close(); });
}

// A switch is two images, the frame and the icon inside it, each with its own on and off sprites.
// The frame pair is shared by all three switches, while the icon pairs differ.
void BindPause(PauseModal& modal) {
    const Runtime::GameObject& root = modal.gameObject();
    PauseModal* const at = &modal;
    modal.soundButtonSprites = Build::OnOff("sound");
    modal.musicButtonSprites = Build::OnOff("music");
    modal.vibrationsButtonSprites = Build::OnOff("vibrations");
    modal.buttonSprites = Build::OnOff("frame");
    modal.soundButtonFrameImage = PartAt<Runtime::UI::Image>(root, "Panel/Sound/Switch");
    modal.soundButtonImage = PartAt<Runtime::UI::Image>(root, "Panel/Sound/Switch/Icon");
    modal.musicButtonFrameImage = PartAt<Runtime::UI::Image>(root, "Panel/Music/Switch");
    modal.musicButtonImage = PartAt<Runtime::UI::Image>(root, "Panel/Music/Switch/Icon");
    modal.vibrationsButtonFrameImage = PartAt<Runtime::UI::Image>(root, "Panel/Vibrations/Switch");
    modal.vibrationsButtonImage = PartAt<Runtime::UI::Image>(root, "Panel/Vibrations/Switch/Icon");
    // The handler sits on the row, the parent of the switch, not on the switch image itself.
    Wire(root, "Panel/Sound", [at] { at->Sound(); });
    Wire(root, "Panel/Music", [at] { at->Music(); });
    Wire(root, "Panel/Vibrations", [at] { at->Vibrations(); });
    Wire(root, "Panel/Resume", [at] { at->Unpause(); });
}

// The no-ads offer and its substitute-interstitial twin share their buttons and price label.
template <typename M> void BindOffer(M& modal) {
    const Runtime::GameObject& root = modal.gameObject();
    M* const at = &modal;
    modal.iapPriceLabel = LabelAt(root, "Panel/Buy/Label");
    Wire(root, "Panel/Buy", [at] { at->BuyButton(); });
    Wire(root, "Panel/LikeAds", [at] { at->LikeAdsButton(); });
}

} // namespace

// Each window is bound before its slot in the controller is set, so the controller does not see
// one half wired. The creation order also decides which window covers another: a new modal belongs
// before or after the others according to what it must cover.
void BuildModals(Runtime::GameObject& canvas, UIController& controller) {
    using Links::TemplateWindow;
    auto& noAds = TemplateWindow<NoAdsModal>(canvas, "NoAdsModal");
    BindOffer(noAds);
    controller.noAdsModal = &noAds;

    auto& fake = TemplateWindow<FakeInterstitialModal>(canvas, "FakeInterstitialModal");
    BindOffer(fake);
    controller.fakeInterstitialModal = &fake;

    auto& rateUs = TemplateWindow<RateUsModal>(canvas, "RateUsModal");
    rateUs.safeVersion = ObjectAt(rateUs.gameObject(), "Panel/Safe");
    rateUs.normalVersion = ObjectAt(rateUs.gameObject(), "Panel/Normal");
    // A local pointer captured by value, so the handlers stay valid after this function returns.
    RateUsModal* const rate = &rateUs;
    Wire(rateUs.gameObject(), "Panel/Rate", [rate] { rate->RateUsButton(); });
    Wire(rateUs.gameObject(), "Panel/Later", [rate] { rate->LaterButton(); });
    controller.rateUsModal = &rateUs;

    auto& pause = TemplateWindow<PauseModal>(canvas, "PauseModal");
    BindPause(pause);
    controller.pauseModal = &pause;

    auto& idfa = TemplateWindow<IdfaModal>(canvas, "IdfaModal");
    IdfaModal* const ask = &idfa;
    Wire(idfa.gameObject(), "Panel/Next", [ask] { ask->Next(); });
    controller.idfaModal = &idfa;

    auto& offline = TemplateWindow<OfflineEarningsModal>(canvas, "OfflineEarningsModal");
    BindOfflineEarnings(offline);
    controller.offlineEarningsModal = &offline;

    auto& fbLogin = TemplateWindow<FbLoginModal>(canvas, "FbLoginModal");
    BindFbLogin(fbLogin);
    controller.fbLoginModal = &fbLogin;

    // The answers to what the other modals started come on top of them.
    auto& freeVideo = TemplateWindow<FreeRewardedVideoModal>(canvas, "FreeRewardedVideoModal");
    FreeRewardedVideoModal* const thanks = &freeVideo;
    Wire(freeVideo.gameObject(), "Panel/Thanks", [thanks] { thanks->ThanksButton(); });
    controller.freeRewardedVideoModal = &freeVideo;

    auto& message = TemplateWindow<MessageModal>(canvas, "MessageModal");
    message.upperLabel = LabelAt(message.gameObject(), "Panel/Upper/Label");
    message.lowerLabel = LabelAt(message.gameObject(), "Panel/Lower/Label");
    MessageModal* const shown = &message;
    // This button only closes the window, so it calls `Hide` directly with no method of its own.
    Wire(message.gameObject(), "Panel/Ok", [shown] { shown->Hide(); });
    controller.messageModal = &message;
}

void BuildDeveloperObjects(Runtime::GameObject& canvas, UIController& controller) {
    // The three rows inside are each 0.30 tall with 0.03 between them: 0.02 to 0.32, 0.35 to 0.65
    // and 0.68 to 0.98. A fourth needs all of them made smaller.
    Runtime::GameObject& root = Build::Panel(canvas, "Developer", {0.0f, 0.35f}, {0.22f, 0.6f}, kClear);
    // Only the buttons take touches; the space between them is the game's.
    root.GetComponent<Runtime::UI::Image>()->raycastTarget = false;
    auto* ui = &controller;
    // Puts literal text on a button after it is built, so these captions need no translation
    // entries. A button without a label is left as it is.
    auto caption = [](CustomButton& button, const std::string& text) {
        if (auto* label = button.gameObject().GetComponentInChildren<Velmora::Localization::Label>(true))
            label->SetTextDirectly(text);
    };
    caption(Button(root, "NextLevel", "", {0.0f, 0.68f}, {1.0f, 0.98f}, kRed,
                   [ui] {
                       // The game controller is read at the press, not when the button is built,
                       // so it may be set later; until then a press does nothing.
                       if (auto* game = ui->cachedGameController)
                           game->DebugLevelChange(false);
                   }),
            "LEVEL +");
    caption(Button(root, "PrevLevel", "", {0.0f, 0.35f}, {1.0f, 0.65f}, kRed,
                   [ui] {
                       // The argument gives the direction: true goes back a level, false goes
                       // forward.
                       if (auto* game = ui->cachedGameController)
                           game->DebugLevelChange(true);
                   }),
            "LEVEL -");
    caption(Button(root, "AddCoins", "", {0.0f, 0.02f}, {1.0f, 0.32f}, kRed,
                   [ui] {
                       // The caption is only text; the amount added is decided in `AddCoins`, so
                       // the two must be changed together.
                       if (ui->menuHud != nullptr)
                           ui->menuHud->AddCoins();
                   }),
            "+10000");
    Runtime::GameObject& hud = Build::Panel(canvas, "DebugHud", {0.0f, 0.88f}, {0.3f, 0.93f}, {0.0f, 0.0f, 0.0f, 0.5f});
    hud.GetComponent<Runtime::UI::Image>()->raycastTarget = false;
    auto& debugHud = hud.AddComponent<DebugHud>();
    // The readout writes into this label through a raw pointer. The label is a child of the same
    // object, so the two share a lifetime.
    debugHud.fpsText = &Build::Label(hud, "Label", "", 22.0f, kGreen);
}

} // namespace Game::UI
