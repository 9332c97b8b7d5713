/*
 * Runs the garage from opening to choice. `Show` makes the rows once, `UpdateList` pairs them with
 * the order from `SortVehiclesList`, and `SetData` draws one vehicle into a row. A click travels
 * back through the callback given to `Initialize` into `OnVehicleSelected`, which drives the
 * vehicle or starts a login, a video or a purchase. Login and video answers come later in their
 * own callbacks, which change the save and usually close the window. The window's methods fetch
 * game, save and config through `FlowOf` when they run, and leave the game's state alone if one of
 * the three is missing.
 */
#include "game/ui/ChangeCarWindow.h"

#include "core/logging/Log.h"
#include "game/GameController.h"
#include "game/iap/IAPController.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UIController.h"
#include "game/ui/UiBuild.h"
#include "game/ui/VehicleStats.h"
#include "game/utils/TimeUtils.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/time/Clock.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollRect.h"
#include "runtime/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Game::UI {

using Wrappers::QvSdkWrapper;

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Accepts a missing part, and skips objects already in the wanted state, so refilling a row does
// not switch its parts off and on. It compares the object's own flag, which works while the window
// above it is still hidden.
void SetActive(Runtime::GameObject* object, bool active) {
    if (object != nullptr && object->activeSelf() != active)
        object->SetActive(active);
}

} // namespace

// --- a row ---------------------------------------------------------------------------------------

const glm::vec4 CarEntry::kBackgroundColours[4] = {
    {0.2f, 0.7f, 0.3f, 1.0f},   // selected
    {0.2f, 0.3f, 0.55f, 1.0f},  // plain
    {0.62f, 0.3f, 0.8f, 1.0f},  // premium or rental
    {0.15f, 0.62f, 0.85f, 1.0f} // unlockable
};

// The part pointers, the callback and `bound_` stay at their defaults. Copied pointers would make
// a new row draw into the parts of its original, and a copied `bound_` would stop `Bind` from
// finding the row's own.
CarEntry::CarEntry(const CarEntry& other)
    : Cloneable(other), selectButtonSprites(other.selectButtonSprites), backgroundSprites(other.backgroundSprites),
      imagePosition(other.imagePosition) {}

void CarEntry::Initialize(std::function<void(const std::string&)> onVehicleSelect, SaveData* save) {
    vehicleSelect = std::move(onVehicleSelect);
    saveData = save;
}

// An empty result means there is no rent record, which `SetData` takes as nothing to wait for.
// Otherwise the time left is the record's `nextRentTime` minus the local clock, so both have to
// count ticks of the same local time.
std::string CarEntry::RentTimeLeft(const SaveData& save, const std::string& vehicleId) {
    const auto rent = std::find_if(save.rents.begin(), save.rents.end(),
                                   [&vehicleId](const RentSaveData& entry) { return entry.vehicleId == vehicleId; });
    if (rent == save.rents.end())
        return {};
    const std::int64_t now = Runtime::CurrentClock().LocalNow();
    return TimeUtils::GetFormattedTimeLeft(Velmora::TimeSpan{rent->nextRentTime.ticks - now}, false);
}

// The caption is remembered even when the label is missing, so `ButtonCaption` still tells what
// the row means to show.
void CarEntry::SetButtonKey(const std::string& key) {
    buttonCaption_ = key;
    if (buttonText != nullptr)
        buttonText->SetText(key);
}

// For finished text such as a store price or a time left, which must not be looked up as a key.
void CarEntry::SetButtonText(const std::string& text) {
    buttonCaption_ = text;
    if (buttonText != nullptr)
        buttonText->SetTextDirectly(text);
}

// Rows are reused, and a refill may bring a different vehicle, so nearly everything set for one
// case is reset for the other. Call it after `Bind` and `Initialize`: the parts, the resting place
// and the save are read here.
void CarEntry::SetData(const PlayerVehicleData& data, const PlayerVehicleData* currentVehicle, bool unlocked,
                       bool selected, const Runtime::UI::Sprite* icon, bool unlockableByAd, bool premium, bool forRent,
                       bool canBeRented, const std::optional<std::string>& price, bool forFbLogin) {
    currentVehicleId = data.vehicleId;
    SetActive(selectButton, !selected);

    const bool rentableNow = forRent && canBeRented;
    // A locked premium vehicle stays usable because its click leads to the store. A locked rental
    // still waiting for its next rent has `rentableNow` false, so unless another flag applies its
    // row is grey, ignores touches and shows the time left.
    usable_ = unlocked || unlockableByAd || premium || rentableNow || forFbLogin;
    if (canvasGroup != nullptr) {
        canvasGroup->interactable = usable_;
        canvasGroup->blocksRaycasts = usable_;
    }
    if (carNameLabel != nullptr)
        carNameLabel->SetText(data.vehicleName);

    for (Runtime::UI::Image* graphic : graphicsForGrayscale)
        if (graphic != nullptr)
            graphic->greyscale = !usable_;
    if (carImage != nullptr)
        carImage->greyscale = !usable_;

    // The order decides: premium and rental come before selected, so a premium vehicle that is
    // being driven keeps index 2 instead of 0.
    backgroundIndex_ = premium || forRent ? kPremium
                       : selected         ? kSelected
                       : unlockableByAd || forFbLogin ? kUnlockable
                                                      : kPlain;
    if (background != nullptr) {
        // The sprite list can be shorter than four, in which case the old sprite stays; the colour
        // table has an entry for each of the four indices.
        if (backgroundIndex_ < static_cast<int>(backgroundSprites.size()))
            background->sprite = backgroundSprites[static_cast<std::size_t>(backgroundIndex_)];
        background->colour = kBackgroundColours[backgroundIndex_];
    }

    const bool loginMark = !unlocked && forFbLogin;
    SetActive(lockedImage, !unlocked);
    if (selectButtonImage != nullptr && selectButtonSprites.size() > 1)
        selectButtonImage->sprite = selectButtonSprites[loginMark ? 1 : 0];
    SetActive(fbImage, loginMark);
    const bool noAds = saveData != nullptr && saveData->noAdsIAPBought;
    // Having bought no-ads hides the video mark and nothing more; the caption and the path of the
    // click do not depend on it.
    const bool videoMark = (rentableNow || unlockableByAd) && !noAds;
    SetActive(videoAdImage, videoMark);

    // The first matching kind names the button, in the order premium, rental, login, ordinary. A
    // locked premium vehicle shows the store's price, or the "buy" key while the store has given
    // none.
    if (premium) {
        if (unlocked)
            SetButtonKey("goLabel");
        else if (price)
            SetButtonText(*price);
        else
            SetButtonKey("buy");
    } else if (forRent) {
        if (rentableNow)
            SetButtonKey("rent");
        else if (const std::string left = saveData != nullptr ? RentTimeLeft(*saveData, data.vehicleId) : std::string();
                 !left.empty())
            SetButtonText(left);
        else
            SetButtonKey("goLabel"); // owned, so never rented: nothing to wait for
    } else if (forFbLogin) {
        SetButtonKey(unlocked ? "goLabel" : "connect");
    } else {
        SetButtonKey(unlockableByAd ? "get" : "goLabel");
    }
    // The caption moves 43 units to the right when a video or login mark shares the button, and
    // returns to the middle when a refill removes the mark.
    if (buttonText != nullptr)
        buttonText->rectTransform().layout.anchoredPosition = videoMark || loginMark ? glm::vec2(43.0f, 6.0f)
                                                                                     : glm::vec2(0.0f, 6.0f);

    // Without an icon the sprite is cleared, or a reused row would go on showing the previous
    // vehicle's picture.
    if (carImage != nullptr)
        carImage->sprite = icon != nullptr ? std::optional(*icon) : std::nullopt;
    // `drifts_` records that the row should drift, `drift_` holds the tween that does it. A row
    // filled while inactive has the first without the second, and `OnEnable` makes up for it.
    drifts_ = premium || forRent;
    SetActive(premiumParticles, drifts_);
    if (drifts_) {
        StartDrift();
    } else {
        // Stopping leaves the picture wherever the tween had brought it, hence the move back to
        // its resting place.
        StopDrift();
        if (carImage != nullptr)
            carImage->rectTransform().layout.anchoredPosition = imagePosition;
    }

    // Without a current vehicle there is nothing to compare with, and the panel keeps what it
    // showed before.
    if (vehicleStats != nullptr && currentVehicle != nullptr)
        vehicleStats->Set(data, *currentVehicle);

    SetActive(noAdsObject, premium);
    SetActive(cashBonusObject, data.extraCash > 0.0f);
    // `extraCash` is a fraction, so 0.25 shows as "25%". Rounding matters: 0.29 as a float times
    // 100 is a little under 29, and plain truncation would show 28.
    if (data.extraCash > 0.0f && cashBonus != nullptr)
        cashBonus->text =
            std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(data.extraCash) * 100.0))) + "%";
    SetActive(extraLabelObject, !data.extraLabelText.empty());
    if (!data.extraLabelText.empty() && extraLabel != nullptr)
        extraLabel->SetText(data.extraLabelText);
}

// Back and forth between two points beside the picture's place, for as long as the row is shown.
void CarEntry::StartDrift() {
    // The old tween goes first, so two of them cannot pull the same picture.
    StopDrift();
    if (carImage == nullptr)
        return;
    Runtime::UI::RectTransform* rect = &carImage->rectTransform();
    // The start point is set before the checks, so a row without an engine or not yet visible
    // still waits in the right place. From a resting place of (0, 0) the picture goes from (-20,
    // 5) to (20, -5) in five seconds, then back.
    rect->layout.anchoredPosition = imagePosition + kDriftFrom;
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (engine == nullptr || !gameObject().activeInHierarchy())
        return;
    // The lambdas hold a bare pointer to the picture's rect, so the tween must not outlive the
    // row. It loops without end, and `OnDisable` and `OnDestroy` are what stop it.
    auto tween = engine->To<glm::vec2>([rect] { return rect->layout.anchoredPosition; },
                                       [rect](const glm::vec2& at) { rect->layout.anchoredPosition = at; },
                                       imagePosition + kDriftTo, kDriftSeconds);
    tween->SetEase(Runtime::Ease::Linear).SetLoops(-1, Runtime::LoopType::Yoyo).SetTarget(*rect);
    drift_ = tween;
}

// Moving the pointer out empties `drift_` before the kill, so `Drifting` reports false and
// `OnEnable` can start a new drift. Calling it with nothing running does nothing.
void CarEntry::StopDrift() {
    if (auto running = std::move(drift_))
        running->Kill();
}

// A row filled while the garage was still hidden starts drifting once it shows.
void CarEntry::OnEnable() {
    if (drifts_ && !drift_)
        StartDrift();
}

void CarEntry::OnDisable() { StopDrift(); }

void CarEntry::OnDestroy() { StopDrift(); }

// A row that has not been filled has no id yet, and its click is dropped.
void CarEntry::SelectCar() {
    if (!currentVehicleId.empty() && vehicleSelect)
        vehicleSelect(currentVehicleId);
}

// --- the garage ----------------------------------------------------------------------------------

ChangeCarWindow::ChangeCarWindow(const ChangeCarWindow& other) : Cloneable(other) {}

namespace {

struct Flow {
    GameController* game = nullptr;
    SaveData* save = nullptr;
    const PlayerConfig* config = nullptr;
    explicit operator bool() const { return game != nullptr && save != nullptr && config != nullptr; }
};

// Follows the controller's links and leaves the rest null where one is missing; callers test the
// result as a whole before using it. Login and video answers call this again on arrival and do not
// rely on what was there at the time of asking.
Flow FlowOf(const UIController* ui) {
    Flow flow;
    flow.game = ui != nullptr ? ui->cachedGameController : nullptr;
    if (flow.game != nullptr) {
        flow.save = flow.game->saveData.get();
        flow.config = flow.game->playerConfig.get();
    }
    return flow;
}

} // namespace

void ChangeCarWindow::Show() {
    const Flow flow = FlowOf(cachedUiController);
    if (cachedUiController != nullptr && cachedUiController->menuHud != nullptr)
        cachedUiController->menuHud->Hide();
    // Rows are made while there are none, so an opening without config, template or list content
    // makes nothing and the next one tries again.
    if (vehicleEntries.empty() && flow && carEntryTemplate != nullptr && scrollRect != nullptr &&
        scrollRect->content.Get()) {
        Runtime::Transform& content = scrollRect->content.Get()->transform();
        for (std::size_t i = 0; i < flow.config->playerVehicles.size(); ++i) {
            Runtime::GameObject& row = Runtime::Instantiate(*carEntryTemplate, &content);
            row.SetName("Row" + std::to_string(i));
            Build::StackRow(row, kRowHeight);
            auto* entry = row.GetComponent<CarEntry>();
            // The rows share one template, so if the first copy lacks a `CarEntry` the others
            // would too: the useless copy is destroyed and the loop ends.
            if (entry == nullptr) {
                Velmora::Log::Error(std::string("The garage's row template '") + kRowTemplate + "' has no CarEntry.");
                Runtime::Destroy(&row);
                break;
            }
            entry->Bind();
            // The row keeps this save pointer from its creation on, so the `SaveData` object has
            // to outlive the rows and stay the one in use.
            entry->Initialize([this](const std::string& id) { OnVehicleSelected(id); }, flow.save);
            vehicleEntries.push_back(entry);
        }
    }
    // The rows are filled before the window appears, so it does not open on the state of its last
    // visit. Then leftover scrolling is stopped before the list is set back to its top, or the
    // movement would carry it away again.
    UpdateList();
    if (scrollRect != nullptr) {
        scrollRect->StopMovement();
        scrollRect->SetVerticalNormalizedPosition(1.0f);
    }
    UIWindow::Show();
}

// Opening and closing both drive the same alpha, so the running fade has to end before another
// begins.
void ChangeCarWindow::StopFade() {
    if (auto running = std::move(fade_))
        running->Kill();
}

// `OnShown` is reached either way: at once when there is no canvas group or tween engine,
// otherwise when the fade completes. The window takes no touches until then.
void ChangeCarWindow::ShowEffect() {
    StopFade();
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (canvasGroup == nullptr || engine == nullptr) {
        if (canvasGroup != nullptr) {
            canvasGroup->alpha = 1.0f;
            canvasGroup->interactable = true;
        }
        OnShown();
        return;
    }
    Runtime::UI::CanvasGroup* group = canvasGroup;
    group->interactable = false;
    group->alpha = 0.0f;
    // The window may be gone before the fade ends, so the completion goes through a `Ref` and does
    // nothing once that is empty.
    Runtime::Ref<ChangeCarWindow> self(this);
    auto tween = engine->To<float>([group] { return group->alpha; }, [group](const float& alpha) { group->alpha = alpha; },
                                   1.0f, kFadeSeconds);
    tween->SetEase(Runtime::Ease::Linear).SetTarget(*group).OnComplete([self] {
        if (auto* window = self.Get()) {
            if (window->canvasGroup != nullptr)
                window->canvasGroup->interactable = true;
            window->OnShown();
        }
    });
    fade_ = tween;
}

// Both tickets are withdrawn before the early returns, so requests do not stay open on the paths
// without a fade.
void ChangeCarWindow::HideEffect() {
    UIWindow::HideEffect();
    video_.Withdraw();
    login_.Withdraw();
    StopFade();
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (canvasGroup == nullptr)
        return;
    Runtime::UI::CanvasGroup* group = canvasGroup;
    group->interactable = false;
    if (engine == nullptr) {
        group->alpha = 0.0f;
        return;
    }
    // The fade starts from the present alpha. Closing halfway through the opening, say at 0.4,
    // goes from 0.4 to 0 without a jump to full first.
    auto tween = engine->To<float>([group] { return group->alpha; }, [group](const float& alpha) { group->alpha = alpha; },
                                   0.0f, kFadeSeconds);
    tween->SetEase(Runtime::Ease::Linear).SetTarget(*group);
    fade_ = tween;
}

// The counterpart of `Show`, which hid the menu: without this call the player would be left
// without either.
void ChangeCarWindow::Close() {
    Hide();
    if (cachedUiController != nullptr && cachedUiController->menuHud != nullptr)
        static_cast<UIWindow*>(cachedUiController->menuHud)->Show();
}

// The groups follow in this order: premium, rental, other owned ones, the login vehicle, reached
// level vehicles, timed ones, then level vehicles still ahead. With store1 as premium, rent1 as
// rental, car1 and rent1 owned, levels car1, car2, car3 and an index of 2, the result is store1,
// rent1, car1, car2, car3. The pointers belong to the config and are valid as long as its vehicle
// records stay in place.
std::vector<const PlayerVehicleData*> ChangeCarWindow::SortVehiclesList() const {
    std::vector<const PlayerVehicleData*> ordered;
    const Flow flow = FlowOf(cachedUiController);
    if (!flow)
        return ordered;
    const PlayerConfig& config = *flow.config;
    const SaveData& save = *flow.save;
    const auto unlocked = [&save](const std::string& id) { return Contains(save.unlockedVehicles, id); };
    // In variant 2 the login vehicle has a place of its own; in the others it is an ordinary
    // member of the lists that name it.
    const bool loginVehicleApart = save.fbLoginVariant == 2;
    // An owned rental vehicle, or an id in two lists, would be in two groups: its first one wins,
    // so there is never more to show than the rows made, one per configured vehicle.
    std::set<std::string> listed;
    const auto add = [&](const std::string& id) {
        // The id is noted before its record is looked up, so one without a record is warned about
        // once per pass, however many lists name it.
        if (!listed.insert(id).second)
            return;
        if (const PlayerVehicleData* data = config.GetPlayerVehicle(id))
            ordered.push_back(data);
        else
            Velmora::Log::Warning("The garage leaves out the vehicle '" + id + "': it has no vehicle record.");
    };
    // Owned vehicles are already listed by the time this is used. The login vehicle is skipped
    // here in variant 2 even in review mode, so the later groups do not bring it back.
    const auto addLater = [&](const std::string& id) {
        if (!unlocked(id) && !(loginVehicleApart && id == config.fbLoginVehicle))
            add(id);
    };
    for (const auto& id : config.iapUnlockableVehicles)
        add(id);
    for (const auto& id : config.rentVehicles)
        add(id);
    for (const auto& id : save.unlockedVehicles)
        if (!Contains(config.iapUnlockableVehicles, id))
            add(id);
    if (loginVehicleApart && !QvSdkWrapper::isReviewMode && !config.fbLoginVehicle.empty() &&
        !unlocked(config.fbLoginVehicle))
        add(config.fbLoginVehicle);
    const auto& level = config.levelUnlockableVehicles;
    // The saved index may not fit the configured list: -1 counts as 0, and 9 with five vehicles as
    // 5. The two loops that use it thus split the list without a gap or an overlap.
    const auto reached = static_cast<std::size_t>(std::clamp<int>(save.nextLevelVehicleIndex, 0, static_cast<int>(level.size())));
    for (std::size_t i = 0; i < reached; ++i)
        addLater(level[i]);
    for (const auto& id : config.timeUnlockableVehicles)
        addLater(id);
    for (std::size_t i = reached; i < level.size(); ++i)
        addLater(level[i]);
    return ordered;
}

void ChangeCarWindow::UpdateList() {
    const Flow flow = FlowOf(cachedUiController);
    if (!flow)
        return;
    const PlayerConfig& config = *flow.config;
    const SaveData& save = *flow.save;
    const auto ordered = SortVehiclesList();
    const PlayerVehicleData* current = config.GetPlayerVehicle(save.currentVehicleId);
    auto* iap = flow.game->iapController;
    for (std::size_t row = 0; row < vehicleEntries.size(); ++row) {
        CarEntry* entry = vehicleEntries[row];
        if (entry == nullptr)
            continue;
        // Left-out vehicles leave rows over: with ten rows and eight vehicles, rows 8 and 9 are
        // hidden until a later refill needs them.
        if (row >= ordered.size()) {
            SetActive(&entry->gameObject(), false);
            continue;
        }
        const PlayerVehicleData& vehicle = *ordered[row];
        const std::string& id = vehicle.vehicleId;
        const bool premium = Contains(config.iapUnlockableVehicles, id);
        const bool forRent = Contains(config.rentVehicles, id);
        const bool unlocked = Contains(save.unlockedVehicles, id);
        // The place in the level list decides: with an index of 2, places 0 and 1 can be unlocked
        // by video and place 2 is still locked. `SortVehiclesList` draws its line at the same
        // index, so the order and the state of the rows agree.
        const auto level = std::find(config.levelUnlockableVehicles.begin(), config.levelUnlockableVehicles.end(), id);
        const bool unlockableByAd = !unlocked && level != config.levelUnlockableVehicles.end() &&
                                    level - config.levelUnlockableVehicles.begin() < save.nextLevelVehicleIndex;
        std::optional<std::string> price;
        if (premium && iap != nullptr && !vehicle.iapKey.empty())
            price = iap->GetProductPrice(vehicle.iapKey);
        // Switched on before it is filled, because `StartDrift` makes no tween for an inactive
        // row.
        SetActive(&entry->gameObject(), true);
        entry->gameObject().SetName(id);
        entry->SetData(vehicle, current, unlocked, id == save.currentVehicleId,
                       cachedUiController->GetVehicleIcon(vehicle.iconName), unlockableByAd, premium, forRent,
                       forRent && flow.game->CanVehicleBeRent(id), price,
                       id == config.fbLoginVehicle && save.fbLoginVariant == 2);
    }
}

// Does not save by itself; callbacks that have changed the save do that afterwards. The window
// closes even if the game is gone.
void ChangeCarWindow::SelectOwned(const std::string& id) {
    const Flow flow = FlowOf(cachedUiController);
    if (flow)
        flow.game->SetPlayerVehicle(id);
    Close();
}

// Ownership is tested first, so an owned premium, rental or login vehicle is driven and not
// offered again. Then comes the login vehicle, then whatever is not premium goes to a video, and
// what remains is a purchase.
void ChangeCarWindow::OnVehicleSelected(const std::string& id) {
    const Flow flow = FlowOf(cachedUiController);
    if (!flow)
        return;
    const PlayerConfig& config = *flow.config;
    if (Contains(flow.save->unlockedVehicles, id)) {
        SelectOwned(id);
        return;
    }
    if (flow.save->fbLoginVariant == 2 && id == config.fbLoginVehicle) {
        QvSdkWrapper::FBLogin(login_.Ask<bool>("fb_login_vehicle", [this](bool success) { FbResultCallback(success); }));
        return;
    }
    if (!Contains(config.iapUnlockableVehicles, id)) {
        carToUnlock = id;
        auto* wrapper = flow.game->qvSdkWrapper.get();
        if (wrapper == nullptr)
            return;
        // The lambdas copy the id. The reference passed in belongs to the clicked row, and a
        // refill may give that row another vehicle before the video ends.
        if (Contains(config.rentVehicles, id))
            wrapper->ShowVideo("rentCar", video_.Ask<AdvertisementResult>(
                                              "rentCar", [this, id](AdvertisementResult result) {
                                                  VideoCarRentCallback(result, id);
                                              }));
        else
            wrapper->ShowVideo("unlockCar", video_.Ask<AdvertisementResult>(
                                                "unlockCar", [this, id](AdvertisementResult result) {
                                                    VideoCarUnlockCallback(result, id);
                                                }));
        return;
    }
    const PlayerVehicleData* vehicle = config.GetPlayerVehicle(id);
    // A warning is all that happens here, since there is no product to hand to the store.
    if (vehicle == nullptr || vehicle->iapKey.empty() || flow.game->iapController == nullptr) {
        Velmora::Log::Warning("The premium vehicle '" + id + "' has no store product; nothing is bought.");
        return;
    }
    // Starts the purchase and leaves it at that: this method neither unlocks the vehicle nor
    // closes the window.
    flow.game->iapController->BuyProductId(vehicle->iapKey);
}

void ChangeCarWindow::FbResultCallback(bool success) {
    const Flow flow = FlowOf(cachedUiController);
    if (!success || !flow)
        return;
    SaveData& save = *flow.save;
    // The flag is read before it is set, so the event goes out for the first successful login and
    // not for later ones.
    if (!save.wasFbBribe)
        QvSdkWrapper::TrackEvent("fb_login_test_result", {{"attempt", std::to_string(save.fbLoginAttempts)}});
    save.wasFbBribe = true;
    const std::string& vehicle = flow.config->fbLoginVehicle;
    if (!Contains(save.unlockedVehicles, vehicle))
        save.unlockedVehicles.push_back(vehicle);
    SelectOwned(vehicle);
    // Saving comes last, so one save holds the flag, the new vehicle and what choosing it changed.
    flow.game->SaveData();
}

void ChangeCarWindow::TrackVideo(const char* event, const std::string& vehicleId) const {
    const Flow flow = FlowOf(cachedUiController);
    if (!flow)
        return;
    // A vehicle without a record is still reported, with an empty name.
    const PlayerVehicleData* vehicle = flow.config->GetPlayerVehicle(vehicleId);
    QvSdkWrapper::TrackEvent(event, {{"level_id", std::to_string(flow.save->currentLevelOverall)},
                                     {"max_level_id", std::to_string(flow.save->maxLevelOverall)},
                                     {"vehicle_id", vehicleId},
                                     {"vehicle_name", vehicle != nullptr ? vehicle->vehicleName : std::string()}});
}

void ChangeCarWindow::VideoCarRentCallback(AdvertisementResult result, const std::string& vehicleId) {
    const Flow flow = FlowOf(cachedUiController);
    if (result != AdvertisementResult::Finished || !flow)
        return;
    // Tracked before the ownership test, so a finished video counts even if it no longer brings
    // anything. `RentVehicle` is asked for vehicles not yet owned, and the window stays open if it
    // refuses.
    TrackVideo("video_for_car_rent", vehicleId);
    if (!Contains(flow.save->unlockedVehicles, vehicleId) && flow.game->RentVehicle(vehicleId))
        Close();
}

void ChangeCarWindow::VideoCarUnlockCallback(AdvertisementResult result, const std::string& vehicleId) {
    const Flow flow = FlowOf(cachedUiController);
    if (result != AdvertisementResult::Finished || !flow)
        return;
    TrackVideo("video_for_car_unlock", vehicleId);
    // Guards against a second entry for the same vehicle, should it have been unlocked while the
    // video ran.
    if (Contains(flow.save->unlockedVehicles, vehicleId))
        return;
    flow.save->unlockedVehicles.push_back(vehicleId);
    SelectOwned(vehicleId);
    flow.game->SaveData();
}

} // namespace Game::UI
