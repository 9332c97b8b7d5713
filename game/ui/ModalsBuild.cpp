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
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

// The modals' layouts: a dimmed screen with a panel in the modal's own colours, its title, texts
// and buttons. Every object is named, so "Canvas/PauseModal/Panel/Resume" finds the resume button.
namespace Game::UI {
namespace {

constexpr glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec4 kGold{0.98f, 0.78f, 0.18f, 1.0f};
constexpr glm::vec4 kGreen{0.2f, 0.75f, 0.3f, 1.0f};
constexpr glm::vec4 kGrey{0.4f, 0.42f, 0.48f, 1.0f};
constexpr glm::vec4 kBlue{0.2f, 0.45f, 0.9f, 1.0f};
constexpr glm::vec4 kRed{0.85f, 0.25f, 0.25f, 1.0f};

struct Modal {
    Runtime::GameObject* root = nullptr;
    Runtime::GameObject* panel = nullptr;
};

template <typename W> std::pair<W*, Modal> MakeModal(Runtime::GameObject& canvas, const std::string& name,
                                                     const std::string& titleKey, glm::vec4 colour,
                                                     glm::vec2 min = {0.08f, 0.3f}, glm::vec2 max = {0.92f, 0.7f}) {
    Runtime::GameObject& root = Build::WindowPanel(canvas, name, {0.0f, 0.0f}, {1.0f, 1.0f}, kDim);
    W& window = root.AddComponent<W>();
    Runtime::GameObject& panel = Build::Panel(root, "Panel", min, max, colour);
    Build::KeyLabel(Build::Panel(panel, "Title", {0.05f, 0.8f}, {0.95f, 0.97f}, kClear), "Label", titleKey, 52.0f,
                    kGold);
    return {&window, Modal{&root, &panel}};
}

template <typename F> CustomButton& Button(Runtime::GameObject& parent, const std::string& name, const std::string& key,
                                           glm::vec2 min, glm::vec2 max, glm::vec4 colour, F action) {
    CustomButton& button = Build::KeyButton(parent, name, key, min, max, colour);
    button.onClick.Add(std::move(action));
    return button;
}

Velmora::Localization::Label& Line(Runtime::GameObject& parent, const std::string& name, const std::string& key,
                                   glm::vec2 min, glm::vec2 max, float size, glm::vec4 colour = glm::vec4(1.0f)) {
    return Build::KeyLabel(Build::Panel(parent, name, min, max, kClear), "Label", key, size, colour);
}

using Build::OnOff;
using Build::SwitchImage;

} // namespace

// Each modal is named apart from its pair, not by a structured binding: clang 14 lets no lambda
// capture a binding.
void BuildModals(Runtime::GameObject& canvas, UIController& controller) {
    {
        const auto made = MakeModal<NoAdsModal>(canvas, "NoAdsModal", "no_ads_title", {0.3f, 0.12f, 0.35f, 1.0f});
        auto* const modal = made.first;
        const Modal& at = made.second;
        modal->canBeBlocked = true;
        modal->blockOtherWindows = true;
        Line(*at.panel, "Text", "no_ads_text", {0.05f, 0.45f}, {0.95f, 0.75f}, 36.0f);
        CustomButton& buy = Button(*at.panel, "Buy", "buy", {0.52f, 0.08f}, {0.95f, 0.35f}, kGreen,
                                   [modal] { modal->BuyButton(); });
        modal->iapPriceLabel = buy.gameObject().GetComponentInChildren<Velmora::Localization::Label>(true);
        Button(*at.panel, "LikeAds", "like_ads", {0.05f, 0.08f}, {0.48f, 0.35f}, kGrey,
               [modal] { modal->LikeAdsButton(); });
        controller.noAdsModal = modal;
    }
    {
        const auto made = MakeModal<FakeInterstitialModal>(canvas, "FakeInterstitialModal", "fake_interstitial_title",
                                                            {0.35f, 0.2f, 0.1f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f});
        auto* const modal = made.first;
        const Modal& at = made.second;
        Line(*at.panel, "Text", "no_ads_text", {0.05f, 0.45f}, {0.95f, 0.75f}, 40.0f);
        CustomButton& buy = Button(*at.panel, "Buy", "buy", {0.52f, 0.1f}, {0.95f, 0.25f}, kGreen,
                                   [modal] { modal->BuyButton(); });
        modal->iapPriceLabel = buy.gameObject().GetComponentInChildren<Velmora::Localization::Label>(true);
        Button(*at.panel, "LikeAds", "like_ads", {0.05f, 0.1f}, {0.48f, 0.25f}, kGrey,
               [modal] { modal->LikeAdsButton(); });
        controller.fakeInterstitialModal = modal;
    }
    {
        const auto made = MakeModal<RateUsModal>(canvas, "RateUsModal", "rate_us_title", {0.12f, 0.3f, 0.3f, 1.0f});
        auto* const modal = made.first;
        const Modal& at = made.second;
        modal->canBeBlocked = true;
        modal->blockOtherWindows = true;
        modal->triggerNextWindowFromQueueOnHide = true;
        modal->safeVersion = &Build::Panel(*at.panel, "Safe", {0.05f, 0.4f}, {0.95f, 0.78f}, kClear);
        Line(*modal->safeVersion, "Text", "rate_us_safe_text", {0.0f, 0.0f}, {1.0f, 1.0f}, 36.0f);
        modal->normalVersion = &Build::Panel(*at.panel, "Normal", {0.05f, 0.4f}, {0.95f, 0.78f}, kClear);
        Line(*modal->normalVersion, "Text", "rate_us_normal_text", {0.0f, 0.0f}, {1.0f, 1.0f}, 36.0f, kGold);
        Button(*at.panel, "Rate", "rate", {0.52f, 0.08f}, {0.95f, 0.33f}, kGreen, [modal] { modal->RateUsButton(); });
        Button(*at.panel, "Later", "later", {0.05f, 0.08f}, {0.48f, 0.33f}, kGrey, [modal] { modal->LaterButton(); });
        controller.rateUsModal = modal;
    }
    {
        const auto made = MakeModal<PauseModal>(canvas, "PauseModal", "pause", {0.1f, 0.14f, 0.24f, 0.96f},
                                                 {0.1f, 0.25f}, {0.9f, 0.75f});
        auto* const modal = made.first;
        const Modal& at = made.second;
        modal->soundButtonSprites = OnOff("sound");
        modal->musicButtonSprites = OnOff("music");
        modal->vibrationsButtonSprites = OnOff("vibrations");
        modal->buttonSprites = OnOff("frame");
        auto& sound = Button(*at.panel, "Sound", "sound", {0.06f, 0.45f}, {0.32f, 0.72f}, kClear, [modal] { modal->Sound(); });
        modal->soundButtonImage = &SwitchImage(sound.gameObject(), "Switch", {0.0f, 0.3f}, {1.0f, 1.0f},
                                               modal->soundButtonFrameImage);
        auto& music = Button(*at.panel, "Music", "music", {0.37f, 0.45f}, {0.63f, 0.72f}, kClear, [modal] { modal->Music(); });
        modal->musicButtonImage = &SwitchImage(music.gameObject(), "Switch", {0.0f, 0.3f}, {1.0f, 1.0f},
                                               modal->musicButtonFrameImage);
        auto& vibrations = Button(*at.panel, "Vibrations", "vibrations", {0.68f, 0.45f}, {0.94f, 0.72f}, kClear,
                                  [modal] { modal->Vibrations(); });
        modal->vibrationsButtonImage = &SwitchImage(vibrations.gameObject(), "Switch", {0.0f, 0.3f}, {1.0f, 1.0f},
                                                    modal->vibrationsButtonFrameImage);
        Button(*at.panel, "Resume", "resume", {0.2f, 0.08f}, {0.8f, 0.35f}, kGreen, [modal] { modal->Unpause(); });
        controller.pauseModal = modal;
    }
    {
        const auto made = MakeModal<IdfaModal>(canvas, "IdfaModal", "idfa_title", {0.2f, 0.2f, 0.22f, 1.0f});
        auto* const modal = made.first;
        const Modal& at = made.second;
        Line(*at.panel, "Text", "idfa_text", {0.05f, 0.4f}, {0.95f, 0.75f}, 34.0f);
        Button(*at.panel, "Next", "next", {0.25f, 0.08f}, {0.75f, 0.33f}, kBlue, [modal] { modal->Next(); });
        controller.idfaModal = modal;
    }
    {
        const auto made = MakeModal<OfflineEarningsModal>(canvas, "OfflineEarningsModal", "offline_title",
                                                           {0.1f, 0.18f, 0.3f, 1.0f}, {0.08f, 0.25f}, {0.92f, 0.75f});
        auto* const modal = made.first;
        const Modal& at = made.second;
        modal->canBeBlocked = true;
        modal->blockOtherWindows = true;
        modal->triggerNextWindowFromQueueOnHide = true;
        Runtime::GameObject& glow = Build::Panel(*at.panel, "Glow", {0.3f, 0.45f}, {0.7f, 0.78f}, {1.0f, 0.9f, 0.4f, 0.35f});
        modal->glowImage = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(glow));
        modal->rewardLabel = &Line(*at.panel, "Reward", "", {0.05f, 0.5f}, {0.95f, 0.72f}, 72.0f, kGold);
        // The drum that draws the multiplier sits on the glow and writes the reward into it.
        if (const auto* drum = Velmora::Engine::SceneObjectTemplates::Load("Prefabs/UI/RevolverMiniGame")) {
            Runtime::GameObject& made = Runtime::Instantiate(*drum, &glow.transform());
            made.SetName("RevolverMiniGame");
            auto& rect = Runtime::UI::RectOf(made);
            rect.layout.anchorMin = rect.layout.anchorMax = {0.5f, 0.5f};
            rect.scale = glm::vec2(0.5f);
            if (auto* revolver = made.GetComponent<RevolverMiniGame>()) {
                revolver->Bind();
                if (auto* own = revolver->cashText.Get())
                    own->gameObject().SetActive(false);
                revolver->cashText = Runtime::Ref<Velmora::Localization::Label>(modal->rewardLabel);
                modal->revolverMiniGame = revolver;
            }
        }
        Runtime::GameObject& buttons = Build::Panel(*at.panel, "Buttons", {0.0f, 0.0f}, {1.0f, 0.45f}, kClear);
        modal->buttonsPanel = &buttons.AddComponent<Runtime::UI::CanvasGroup>();
        modal->adPanel = &Build::Panel(buttons, "AdPanel", {0.05f, 0.55f}, {0.95f, 0.95f}, kClear);
        auto& multiply = Button(*modal->adPanel, "Multiply", "multiply_video", {0.15f, 0.0f}, {0.85f, 1.0f}, kGreen,
                                [modal] { modal->Multiply(); });
        modal->freePanel = &Build::Panel(buttons, "FreePanel", {0.05f, 0.55f}, {0.95f, 0.95f}, kClear);
        Button(*modal->freePanel, "Multiply", "multiply", {0.15f, 0.0f}, {0.85f, 1.0f}, kGreen,
               [modal] { modal->Multiply(); });
        auto& claim = Button(buttons, "Claim", "claim", {0.3f, 0.08f}, {0.7f, 0.45f}, kGrey, [modal] { modal->Claim(); });
        modal->claimButton = &claim.gameObject();
        modal->normalCurrencyPosition = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(claim.gameObject()));
        modal->multipliedCurrencyPosition =
            Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(multiply.gameObject()));
        controller.offlineEarningsModal = modal;
    }
    {
        const auto made = MakeModal<FbLoginModal>(canvas, "FbLoginModal", "fb_login_title", {0.16f, 0.24f, 0.5f, 1.0f});
        auto* const modal = made.first;
        const Modal& at = made.second;
        modal->blockOtherWindows = true;
        modal->coinsVariantPanel = &Build::Panel(*at.panel, "Coins", {0.05f, 0.4f}, {0.95f, 0.78f}, kClear);
        Line(*modal->coinsVariantPanel, "Text", "fb_login_coins", {0.0f, 0.5f}, {1.0f, 1.0f}, 34.0f);
        modal->coinsRewardLabel = &Line(*modal->coinsVariantPanel, "Reward", "", {0.0f, 0.0f}, {1.0f, 0.5f}, 56.0f, kGold);
        modal->carVariantPanel = &Build::Panel(*at.panel, "Car", {0.05f, 0.4f}, {0.95f, 0.78f}, kClear);
        Line(*modal->carVariantPanel, "Text", "fb_login_car", {0.0f, 0.6f}, {1.0f, 1.0f}, 34.0f);
        modal->carImage = Build::Panel(*modal->carVariantPanel, "Image", {0.3f, 0.0f}, {0.7f, 0.35f}, glm::vec4(1.0f))
                              .GetComponent<Runtime::UI::Image>();
        modal->carNameLabel = &Line(*modal->carVariantPanel, "Name", "", {0.0f, 0.35f}, {1.0f, 0.6f}, 40.0f, kGold);
        auto& login = Button(*at.panel, "Login", "login", {0.52f, 0.08f}, {0.95f, 0.33f}, kBlue, [modal] { modal->FbLogin(); });
        modal->currencyIconTransform = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(login.gameObject()));
        Button(*at.panel, "Close", "close", {0.05f, 0.08f}, {0.48f, 0.33f}, kGrey, [modal] { modal->Close(); });
        controller.fbLoginModal = modal;
    }
    // The answers to what the other modals started come on top of them.
    {
        const auto made = MakeModal<FreeRewardedVideoModal>(canvas, "FreeRewardedVideoModal", "free_reward_title",
                                                             {0.1f, 0.3f, 0.15f, 1.0f});
        auto* const modal = made.first;
        const Modal& at = made.second;
        Line(*at.panel, "Text", "free_reward_text", {0.05f, 0.4f}, {0.95f, 0.75f}, 36.0f);
        Button(*at.panel, "Thanks", "thanks", {0.25f, 0.08f}, {0.75f, 0.33f}, kGreen, [modal] { modal->ThanksButton(); });
        controller.freeRewardedVideoModal = modal;
    }
    {
        const auto made = MakeModal<MessageModal>(canvas, "MessageModal", "", {0.16f, 0.2f, 0.3f, 1.0f});
        auto* const modal = made.first;
        const Modal& at = made.second;
        modal->upperLabel = &Line(*at.panel, "Upper", "", {0.05f, 0.55f}, {0.95f, 0.8f}, 44.0f, kGold);
        modal->lowerLabel = &Line(*at.panel, "Lower", "", {0.05f, 0.3f}, {0.95f, 0.55f}, 34.0f);
        Button(*at.panel, "Ok", "ok", {0.3f, 0.05f}, {0.7f, 0.25f}, kBlue, [modal] { modal->Hide(); });
        controller.messageModal = modal;
    }
}

void BuildDeveloperObjects(Runtime::GameObject& canvas, UIController& controller) {
    Runtime::GameObject& root = Build::Panel(canvas, "Developer", {0.0f, 0.35f}, {0.22f, 0.6f}, kClear);
    // Only the buttons take touches; the space between them is the game's.
    root.GetComponent<Runtime::UI::Image>()->raycastTarget = false;
    auto* ui = &controller;
    auto caption = [](CustomButton& button, const std::string& text) {
        if (auto* label = button.gameObject().GetComponentInChildren<Velmora::Localization::Label>(true))
            label->SetTextDirectly(text);
    };
    caption(Button(root, "NextLevel", "", {0.0f, 0.68f}, {1.0f, 0.98f}, kRed,
                   [ui] {
                       if (auto* game = ui->cachedGameController)
                           game->DebugLevelChange(false);
                   }),
            "LEVEL +");
    caption(Button(root, "PrevLevel", "", {0.0f, 0.35f}, {1.0f, 0.65f}, kRed,
                   [ui] {
                       if (auto* game = ui->cachedGameController)
                           game->DebugLevelChange(true);
                   }),
            "LEVEL -");
    caption(Button(root, "AddCoins", "", {0.0f, 0.02f}, {1.0f, 0.32f}, kRed,
                   [ui] {
                       if (ui->menuHud != nullptr)
                           ui->menuHud->AddCoins();
                   }),
            "+10000");
    Runtime::GameObject& hud = Build::Panel(canvas, "DebugHud", {0.0f, 0.88f}, {0.3f, 0.93f}, {0.0f, 0.0f, 0.0f, 0.5f});
    hud.GetComponent<Runtime::UI::Image>()->raycastTarget = false;
    auto& debugHud = hud.AddComponent<DebugHud>();
    debugHud.fpsText = &Build::Label(hud, "Label", "", 22.0f, kGreen);
}

} // namespace Game::UI
