#pragma once

#include "game/records/PlayerConfig.h"
#include "game/ui/UIWindow.h"
#include "game/ui/VideoTicket.h"
#include "runtime/ui/Image.h"

#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Runtime {
class GameObject;
}
namespace Runtime::UI {
class RectTransform;
}
namespace Velmora::Localization {
class Label;
}

// The shop a level stops at: three slots with weapons the player lacks, the drone, armour and a
// cash bundle. The first pick is free, each further one costs a rewarded video unless no-ads was
// bought; leaving ("Canvas/ShopWindow/Leave", shown once a slot is sold out, or by itself once all
// are) resumes the level. Laid out by the template "Prefabs/UI/ShopWindow"; the slots are
// "Canvas/ShopWindow/Panel/Slot0" to "Slot2".
namespace Game::UI {

class BumpAnimation;
class CustomButton;

// One slot of the shop. A click hands the item, whether it is free and the slot's own index to
// the window, so a second slot with the same item is sold out by itself.
class ShopButton final : public Runtime::Cloneable<ShopButton> {
public:
    using Click = std::function<void(const ItemData& item, bool forFree, int slot)>;

    CustomButton* customButton = nullptr;
    Runtime::UI::Image* itemImage = nullptr;
    Runtime::UI::Image* glowImage = nullptr;
    Runtime::UI::Image* frameImage = nullptr;
    Runtime::UI::Sprite freeGlow;
    Runtime::UI::Sprite adGlow;
    Runtime::UI::Sprite freeFrame;
    Runtime::UI::Sprite adFrame;
    // The generated sprites are plain shapes; these colours tell the free slot from the video one.
    glm::vec4 freeColour{0.25f, 0.8f, 0.35f, 1.0f};
    glm::vec4 adColour{0.6f, 0.35f, 0.95f, 1.0f};
    BumpAnimation* bumpAnimation = nullptr;
    Runtime::GameObject* buyPanel = nullptr;
    Runtime::GameObject* soldOutPanel = nullptr;
    Runtime::GameObject* freePanel = nullptr;
    Runtime::GameObject* adPanel = nullptr;
    Velmora::Localization::Label* nameLabel = nullptr;

    bool forFree = false;
    std::optional<ItemData> itemData;
    int slotIndex = 0;
    Click click;

    ShopButton();
    // Finds its parts below its object by their template names.
    void Bind();
    // `item` null: the slot shows sold out. `itemSprite` null leaves the picture empty.
    void Initialize(const ItemData* item, const Runtime::UI::Sprite* itemSprite, bool free, std::int64_t cashAmount,
                    Click onClick);
    // Whether the slot's button is interactable now.
    bool UpdateButton(bool soldOut, bool free);
    void Buy();

protected:
    void OnDisable() override;

private:
    void ShowPrice(bool free);
    void StopGlow();
};

class ShopWindow final : public Runtime::Cloneable<ShopWindow, UIWindow> {
public:
    static constexpr int kSlots = 3;

    std::array<ShopButton*, kSlots> shopButtons{};
    std::optional<ItemData> lastItemData;
    std::vector<ItemData> currentItemList;
    std::array<bool, kSlots> soldOut{};
    Runtime::GameObject* noThanksButton = nullptr;
    // The leave button's control ("Canvas/ShopWindow/Leave").
    CustomButton* leave = nullptr;

    // The window from its template, below the canvas; null (with an error) without the template.
    static ShopWindow* Create(Runtime::GameObject& canvas);

    using UIWindow::Show;
    void Show(const PlayerConfig& playerConfig);
    void Hide() override;
    [[nodiscard]] std::int64_t GetCashAmount() const;
    void BuyItem(const ItemData& itemData, bool forFree, int slot);
    void VideoBuyItemCallback(VideoTicket::Result result, const ItemData& itemData, int slot);
    void ProcessBuy(const ItemData& itemData, int slot);
    void UpdateShopButtons(bool forFree);
    void ResumeGame();
    void NoThanks() { ResumeGame(); }

    // The offer of a visit (the window's first step, apart for tests): the saved flags and
    // weapons are read, `shopEntered` is set on the first visit.
    [[nodiscard]] static std::vector<ItemData> BuildOffer(const PlayerConfig& config, SaveData& save);

private:
    void Bind();
    VideoTicket video_;
};

} // namespace Game::UI
