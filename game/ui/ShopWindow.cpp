/*
 * Runs the shop between stretches of play: it builds an offer, shows it in a fixed number of slots
 * and hands over what is taken. Show fills the slots; a press travels from ShopButton::Buy through
 * the stored callback to BuyItem, which goes to ProcessBuy at once for a free item or after a
 * finished video otherwise. The `soldOut` array ties these steps together: it blocks a second sale
 * of a slot, decides which buttons stay active and, once all slots are sold out, sends the player
 * back to the game.
 */
#include "game/ui/ShopWindow.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "game/records/SaveData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Elements.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/UiTweens.h"
#include "game/ui/WindowLinks.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/random/Random.h"
#include "runtime/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace Game::UI {
namespace {

using Links::SetActive;

Runtime::UI::Sprite Generated(const char* name) {
    Runtime::UI::Sprite sprite;
    sprite.name = name;
    return sprite;
}

bool Carried(const SaveData& save, const std::string& id) {
    return std::find(save.currentWeapons.begin(), save.currentWeapons.end(), id) != save.currentWeapons.end();
}

// Saved weapon ids the tuning data still has; each other one is logged and not counted.
int WeaponsCarried(const PlayerConfig& config, const SaveData& save) {
    int count = 0;
    for (const std::string& id : save.currentWeapons) {
        if (config.GetPlayerWeapon(id) != nullptr)
            ++count;
        else
            Velmora::Log::Warning("The saved weapon '" + id + "' is not in the tuning data; the shop does not count it.");
    }
    return count;
}

// The result points into `items`, so it is valid only while that list is unchanged. Null means
// that no item has the type.
const ItemData* FirstOfType(const std::vector<ItemData>& items, ItemType type) {
    const auto found =
        std::find_if(items.begin(), items.end(), [type](const ItemData& item) { return item.itemType == type; });
    return found != items.end() ? &*found : nullptr;
}

} // namespace

// --- One slot ------------------------------------------------------------------------------------

ShopButton::ShopButton()
    : freeGlow(Generated("shopGlowFree")), adGlow(Generated("shopGlowAd")), freeFrame(Generated("shopFrameFree")),
      adFrame(Generated("shopFrameAd")) {}

// Takes its parts by fixed paths below the slot. The CustomButton and BumpAnimation are looked up
// on the slot itself, so they must be added before this runs.
void ShopButton::Bind() {
    const Runtime::GameObject& root = gameObject();
    customButton = root.GetComponent<CustomButton>();
    glowImage = ChildPart<Runtime::UI::Image>(root, "Buy/Glow").Get();
    frameImage = ChildPart<Runtime::UI::Image>(root, "Buy/Frame").Get();
    itemImage = ChildPart<Runtime::UI::Image>(root, "Buy/Item").Get();
    nameLabel = Links::LabelAt(root, "Buy/Name");
    buyPanel = Links::ObjectAt(root, "Buy");
    freePanel = Links::ObjectAt(root, "Buy/Free");
    adPanel = Links::ObjectAt(root, "Buy/Ad");
    soldOutPanel = Links::ObjectAt(root, "SoldOut");
    bumpAnimation = root.GetComponent<BumpAnimation>();
}

void ShopButton::Initialize(const ItemData* item, const Runtime::UI::Sprite* itemSprite, bool free,
                            std::int64_t cashAmount, Click onClick) {
    forFree = free;
    // The slot keeps its own copy of the item, so a later change to the window's list does not
    // alter what a press buys. A null item clears the copy, which makes Buy do nothing.
    itemData = item != nullptr ? std::optional(*item) : std::nullopt;
    click = std::move(onClick);
    if (item == nullptr) {
        SetActive(soldOutPanel, true);
        SetActive(buyPanel, false);
        return;
    }
    if (itemImage != nullptr) {
        // Without an icon the image object is switched off as well, so no empty picture is drawn.
        itemImage->sprite = itemSprite != nullptr ? std::optional(*itemSprite) : std::nullopt;
        itemImage->gameObject().SetActive(itemSprite != nullptr);
    }
    ShowPrice(free);
    if (glowImage != nullptr) {
        auto& rect = Runtime::UI::RectOf(glowImage->gameObject());
        // The spin of an earlier showing is stopped first; otherwise two endless tweens would turn
        // the same glow.
        StopUiTweens(rect);
        rect.rotationZ = 0.0f;
        // Linear easing with endless incremental loops gives an even turn, each loop starting from
        // the angle where the last one ended.
        if (auto spin = TweenUiRotation(rect, -360.0f, 12.0f))
            spin->SetEase(Runtime::Ease::Linear).SetLoops(-1, Runtime::LoopType::Incremental);
    }
    SetActive(buyPanel, true);
    SetActive(soldOutPanel, false);
    if (nameLabel != nullptr) {
        // Cash shows its amount as literal text, such as "+400"; other items pass their ID to
        // SetText.
        if (item->itemType == ItemType::cash)
            nameLabel->SetTextDirectly("+" + std::to_string(cashAmount));
        else
            nameLabel->SetText(item->ID);
    }
}

void ShopButton::ShowPrice(bool free) {
    if (glowImage != nullptr) {
        glowImage->sprite = free ? freeGlow : adGlow;
        // The glow takes only the red, green and blue of the colour and has a fixed alpha of 0.55,
        // while the frame below uses the colour with its own alpha.
        glowImage->colour = glm::vec4(glm::vec3(free ? freeColour : adColour), 0.55f);
    }
    if (frameImage != nullptr) {
        frameImage->sprite = free ? freeFrame : adFrame;
        frameImage->colour = free ? freeColour : adColour;
    }
    SetActive(freePanel, free);
    SetActive(adPanel, !free);
}

// Returns whether the slot can still be bought, which the window uses to count the slots that
// bump. The running bump is cleared here for sold and unsold slots alike; the window starts it
// again where it is wanted.
bool ShopButton::UpdateButton(bool soldOut, bool free) {
    forFree = free;
    SetActive(soldOutPanel, soldOut);
    SetActive(buyPanel, !soldOut);
    ShowPrice(free);
    if (customButton != nullptr)
        customButton->interactable = !soldOut;
    if (bumpAnimation != nullptr)
        bumpAnimation->ClearSequences();
    return !soldOut;
}

void ShopButton::Buy() {
    if (itemData && click)
        click(*itemData, forFree, slotIndex);
}

void ShopButton::StopGlow() {
    if (glowImage != nullptr)
        StopUiTweens(Runtime::UI::RectOf(glowImage->gameObject()));
}

// The glow's tween has no end of its own, so it is stopped when the slot is disabled. Initialize
// starts a new one at the next showing.
void ShopButton::OnDisable() { StopGlow(); }

// --- The window ----------------------------------------------------------------------------------

ShopWindow* ShopWindow::Create(Runtime::GameObject& canvas) {
    // Without the template there is no window, and the caller gets null.
    Runtime::GameObject* root = Links::FromTemplate(canvas, "Prefabs/UI/ShopWindow", "ShopWindow");
    if (root == nullptr)
        return nullptr;
    auto& window = root->AddComponent<ShopWindow>();
    window.Bind();
    return &window;
}

void ShopWindow::Bind() {
    const Runtime::GameObject& root = gameObject();
    for (int i = 0; i < kSlots; ++i) {
        Runtime::GameObject* slot = Links::ObjectAt(root, "Panel/Slot" + std::to_string(i));
        // A slot missing from the layout leaves a null entry in `shopButtons`, which the loops
        // below skip.
        if (slot == nullptr)
            continue;
        auto& customButton = slot->AddComponent<CustomButton>();
        customButton.animationTransform = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(*slot));
        slot->AddComponent<BumpAnimation>();
        auto& button = slot->AddComponent<ShopButton>();
        // This number comes back through the callback and is the index into `soldOut`, so it must
        // match the button's place in `shopButtons`.
        button.slotIndex = i;
        // Called after both components have been added, because it looks them up on the slot.
        button.Bind();
        customButton.onClick.Add([&button] { button.Buy(); });
        shopButtons[static_cast<std::size_t>(i)] = &button;
    }
    noThanksButton = Links::ObjectAt(root, "Leave");
    if (noThanksButton != nullptr) {
        leave = &noThanksButton->AddComponent<CustomButton>();
        leave->animationTransform = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(*noThanksButton));
        leave->onClick.Add([this] { NoThanks(); });
    }
}

// The first visit gets a fixed list, later ones a random choice. The call also sets shopEntered in
// the save, so it is not a plain query: asking twice gives two different kinds of offer, and
// storing the save is left to the caller.
std::vector<ItemData> ShopWindow::BuildOffer(const PlayerConfig& config, SaveData& save) {
    if (!save.shopEntered) {
        save.shopEntered = true;
        return config.firstShopEnterItems;
    }
    std::vector<ItemData> offer;
    for (const ItemData& item : config.shopItems) {
        // Armour and cash are held back from the shuffle and added at the end under their own
        // rules.
        if (item.itemType == ItemType::armor || item.itemType == ItemType::cash)
            continue;
        if (Carried(save, item.ID))
            continue;
        if (item.itemType == ItemType::drone && save.hasDroneUpgrade)
            continue;
        // A weapon that the tuning data does not know could not be handed over, so it is dropped
        // before it takes a place in the offer.
        if (item.itemType == ItemType::weapon && config.GetPlayerWeapon(item.ID) == nullptr) {
            Velmora::Log::Warning("The shop item '" + item.ID + "' is no weapon of the tuning data; it is not offered.");
            continue;
        }
        offer.push_back(item);
    }
    // Shuffling before the cut makes the items that remain a random pick and not the first ones in
    // the tuning data.
    Runtime::Random::Global().Shuffle(std::span(offer));
    const int carried = WeaponsCarried(config, save);
    // The more weapons carried, the fewer random items: up to 2 carried keep two, 3 keep one, 4 or
    // more keep none. With 3 carried, one random item, armour and cash make an offer of three.
    const std::size_t keep = carried <= 2 ? 2u : carried == 3 ? 1u : 0u;
    if (offer.size() > keep)
        offer.resize(keep);
    if (const ItemData* armour = FirstOfType(config.shopItems, ItemType::armor))
        offer.push_back(*armour);
    // Cash only fills a short offer. Two random items plus armour make three, so it is left out;
    // with one random item and armour the size is 2 and cash is added.
    if (offer.size() <= 2)
        if (const ItemData* cash = FirstOfType(config.shopItems, ItemType::cash))
            offer.push_back(*cash);
    return offer;
}

void ShopWindow::Show(const PlayerConfig& playerConfig) {
    soldOut.fill(false);
    // Withdraws the earlier video request before the list is rebuilt, because its callback carries
    // an item and slot number from the previous offer.
    video_.Withdraw();
    lastItemData.reset();
    auto* game = Links::GameOf(cachedUiController);
    SaveData* save = Links::SaveOf(cachedUiController);
    if (save == nullptr) {
        currentItemList.clear();
    } else {
        // Must be read before BuildOffer, which sets the flag. Only the first visit changes the
        // save here, so only then is it stored.
        const bool firstVisit = !save->shopEntered;
        currentItemList = BuildOffer(playerConfig, *save);
        if (firstVisit && game != nullptr)
            game->SaveData();
    }
    const std::int64_t cashAmount = GetCashAmount();
    for (int i = 0; i < kSlots; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Slots beyond the end of the list start as sold out. With two items, index 2 gives 2 < 3
        // and is marked; index 1 gives 2 < 2 and stays open.
        soldOut[index] = currentItemList.size() < index + 1;
        ShopButton* button = shopButtons[index];
        if (button == nullptr)
            continue;
        const ItemData* item = soldOut[index] ? nullptr : &currentItemList[index];
        const Runtime::UI::Sprite* icon =
            item != nullptr && cachedUiController != nullptr ? cachedUiController->GeItemIcon(item->ID) : nullptr;
        button->Initialize(item, icon, true, cashAmount,
                           [this](const ItemData& bought, bool free, int slot) { BuyItem(bought, free, slot); });
    }
    UIWindow::Show();
    // Runs after the window is shown, because the bump starts only on slots that are active in the
    // hierarchy. Passing true makes the first item of each showing free.
    UpdateShopButtons(true);
}

void ShopWindow::Hide() {
    video_.Withdraw();
    UIWindow::Hide();
}

// The amount is the cost of the cheapest next upgrade, rounded up to a full hundred and capped at
// 1000. Costs of 340, 520 and 1200 give 400. An upgrade without a next level counts as 1000, and
// so does the whole result when the game, save or configuration is missing.
std::int64_t ShopWindow::GetCashAmount() const {
    auto* game = Links::GameOf(cachedUiController);
    const SaveData* save = Links::SaveOf(cachedUiController);
    if (game == nullptr || save == nullptr || !game->playerConfig)
        return 1000;
    std::int64_t cheapest = std::numeric_limits<std::int64_t>::max();
    for (const UpgradeType type : {UpgradeType::hp, UpgradeType::dmg, UpgradeType::earnings}) {
        const Upgrade* next = game->playerConfig->GetUpgrade(type, save->GetUpgradeLevel(type) + 1);
        cheapest = std::min(cheapest, next != nullptr ? next->cost : std::int64_t{1000});
    }
    // An exact hundred is kept: 400 stays 400, while 401 becomes 500.
    const auto rounded = static_cast<std::int64_t>(std::ceil(static_cast<double>(cheapest) / 100.0)) * 100;
    return std::min<std::int64_t>(rounded, 1000);
}

void ShopWindow::BuyItem(const ItemData& itemData, bool forFree, int slot) {
    // Ignores presses on a hidden shop and on a slot already sold, and keeps the index within the
    // array.
    if (!isVisible || slot < 0 || slot >= kSlots || soldOut[static_cast<std::size_t>(slot)])
        return;
    lastItemData = itemData;
    if (forFree) {
        ProcessBuy(itemData, slot);
        return;
    }
    auto* wrapper = Links::WrapperOf(cachedUiController);
    if (wrapper == nullptr)
        return;
    // The callback captures the item by value, since the video's answer comes after this call and
    // its reference parameter may be gone by then.
    wrapper->ShowVideo("buyItem", video_.Ask<VideoTicket::Result>(
                                      "buyItem", [this, itemData, slot](VideoTicket::Result result) {
                                          VideoBuyItemCallback(result, itemData, slot);
                                      }));
}

void ShopWindow::VideoBuyItemCallback(VideoTicket::Result result, const ItemData& itemData, int slot) {
    // Any other result leaves the slot unsold, so the player can try again.
    if (result == VideoTicket::Result::Finished)
        ProcessBuy(itemData, slot);
}

void ShopWindow::ProcessBuy(const ItemData& itemData, int slot) {
    // Checked again although BuyItem did so, because the window may have closed or the slot been
    // sold while the video was playing.
    if (!isVisible || slot < 0 || slot >= kSlots || soldOut[static_cast<std::size_t>(slot)])
        return;
    auto* game = Links::GameOf(cachedUiController);
    SaveData* save = Links::SaveOf(cachedUiController);
    if (game == nullptr || save == nullptr)
        return;
    switch (itemData.itemType) {
    case ItemType::weapon:
        if (game->playerConfig && game->playerConfig->GetPlayerWeapon(itemData.ID) == nullptr)
            Velmora::Log::Warning("The shop item '" + itemData.ID + "' is no weapon of the tuning data; nothing is added.");
        else if (!Carried(*save, itemData.ID))
            save->currentWeapons.push_back(itemData.ID);
        break;
    case ItemType::armor:
        game->BuyArmor();
        break;
    case ItemType::cash:
        // The amount is worked out anew and not read from the button, so it follows the upgrade
        // levels at the moment of purchase.
        save->currencyCount += GetCashAmount();
        if (cachedUiController != nullptr && cachedUiController->topBarHud != nullptr)
            cachedUiController->topBarHud->UpdateCurrency(save->currencyCount);
        break;
    case ItemType::drone:
        game->BuyDrone();
        break;
    }
    // Marked before the search below, which decides from this array whether anything is left to
    // sell.
    soldOut[static_cast<std::size_t>(slot)] = true;
    if (auto* audio = Velmora::Core::Audio())
        audio->Play("weapon_upgrade-unlock");
    game->SaveData();
    // After a purchase the remaining slots cost a video, unless noAdsIAPBought keeps them free.
    // When nothing is left, the game resumes without a further press.
    if (std::find(soldOut.begin(), soldOut.end(), false) != soldOut.end())
        UpdateShopButtons(save->noAdsIAPBought);
    else
        ResumeGame();
}

void ShopWindow::UpdateShopButtons(bool forFree) {
    // The leave button appears once a slot is sold out. Slots without an item count too, so an
    // offer shorter than the number of slots shows it from the start.
    SetActive(noThanksButton, std::find(soldOut.begin(), soldOut.end(), true) != soldOut.end());
    std::array<bool, kSlots> buyable{};
    int count = 0;
    for (int i = 0; i < kSlots; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (ShopButton* button = shopButtons[index]) {
            // All buttons are updated before the bumps start, because each bump's interval depends
            // on the final count.
            buyable[index] = button->UpdateButton(soldOut[index], forFree);
            count += buyable[index] ? 1 : 0;
        }
    }
    // The buyable slots bump one after another in turn.
    int turn = 0;
    for (int i = 0; i < kSlots; ++i) {
        const auto index = static_cast<std::size_t>(i);
        ShopButton* button = shopButtons[index];
        if (button == nullptr || !buyable[index] || !button->gameObject().activeInHierarchy() ||
            button->bumpAnimation == nullptr)
            continue;
        // With three buyable slots the delays are 0, 1 and 2 and the interval is 2, so each waits
        // while the other two take their turn. A single slot gets 0 for both.
        button->bumpAnimation->startDelay = static_cast<float>(turn++);
        button->bumpAnimation->interval = static_cast<float>(count - 1);
        button->bumpAnimation->StartAnimation();
    }
}

void ShopWindow::ResumeGame() {
    // BackFromShop is reached only from a visible shop, and the window is hidden before the game
    // takes over.
    if (!isVisible)
        return;
    Hide();
    if (auto* game = Links::GameOf(cachedUiController))
        game->BackFromShop();
}

} // namespace Game::UI
