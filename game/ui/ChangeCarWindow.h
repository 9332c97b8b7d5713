#pragma once

#include "game/ui/UIWindow.h"
#include "game/ui/VideoTicket.h"
#include "runtime/objects/Ref.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Image.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Runtime {
class GameObject;
}
namespace Runtime::UI {
class CanvasGroup;
class ScrollRect;
class Text;
}
namespace Velmora::Localization {
class Label;
}

namespace Game {
class SaveData;
struct PlayerVehicleData;
}

namespace Game::UI {

class VehicleStats;

// One vehicle of the garage: its name, picture, stats against the current vehicle and the button
// that drives, unlocks, rents, buys or logs in for it. A row that cannot be used is greyed and
// ignores touches. Laid out by the template "Prefabs/UI/CarEntry"; `Bind` finds its parts by name
// ("Name/Label", "Car", "Sparkles", "Locked", "Stats", "Select" with "Video", "Fb" and
// "Text/Label", "NoAds", "CashBonus/Label", "Extra/Label").
class CarEntry final : public Runtime::Cloneable<CarEntry> {
public:
    // Background sprites: 0 selected, 1 plain, 2 premium or rental, 3 unlockable by video or login.
    static constexpr int kSelected = 0;
    static constexpr int kPlain = 1;
    static constexpr int kPremium = 2;
    static constexpr int kUnlockable = 3;
    // The generated sprites are plain shapes: each background also has its colour.
    static const glm::vec4 kBackgroundColours[4];
    static constexpr glm::vec2 kDriftFrom{-20.0f, 5.0f};
    static constexpr glm::vec2 kDriftTo{20.0f, -5.0f};
    static constexpr float kDriftSeconds = 5.0f;

    Velmora::Localization::Label* carNameLabel = nullptr;
    Runtime::UI::Image* carImage = nullptr;
    Runtime::GameObject* selectButton = nullptr;
    Runtime::UI::Image* selectButtonImage = nullptr;
    // 0 normal, 1 social login.
    std::vector<Runtime::UI::Sprite> selectButtonSprites{{"select_normal"}, {"select_login"}};
    Runtime::UI::CanvasGroup* canvasGroup = nullptr;
    Runtime::UI::Image* background = nullptr;
    std::vector<Runtime::UI::Sprite> backgroundSprites{
        {"row_selected"}, {"row_plain"}, {"row_premium"}, {"row_unlockable"}};
    VehicleStats* vehicleStats = nullptr;
    Runtime::GameObject* lockedImage = nullptr;
    Runtime::GameObject* videoAdImage = nullptr;
    Runtime::GameObject* fbImage = nullptr;
    Velmora::Localization::Label* buttonText = nullptr;
    std::vector<Runtime::UI::Image*> graphicsForGrayscale;
    Runtime::GameObject* noAdsObject = nullptr;
    Runtime::GameObject* cashBonusObject = nullptr;
    Runtime::UI::Text* cashBonus = nullptr;
    Runtime::GameObject* extraLabelObject = nullptr;
    Velmora::Localization::Label* extraLabel = nullptr;
    glm::vec2 imagePosition{0.0f};
    Runtime::GameObject* premiumParticles = nullptr;

    std::string currentVehicleId;
    std::function<void(const std::string&)> vehicleSelect;
    SaveData* saveData = nullptr;

    CarEntry() = default;
    // Settings only: a copy has no drift running and finds its own parts.
    CarEntry(const CarEntry& other);

    // Finds the parts (once), puts the vehicle-stats panel into "Stats" and wires the button.
    void Bind();
    void Initialize(std::function<void(const std::string&)> onVehicleSelect, SaveData* save);
    void SetData(const PlayerVehicleData& data, const PlayerVehicleData* currentVehicle, bool unlocked, bool selected,
                 const Runtime::UI::Sprite* icon, bool unlockableByAd, bool premium, bool forRent, bool canBeRented,
                 const std::optional<std::string>& price, bool forFbLogin);
    void SelectCar();

    // What the row shows, for tests and the log.
    [[nodiscard]] int BackgroundIndex() const { return backgroundIndex_; }
    [[nodiscard]] bool Usable() const { return usable_; }
    // The button's key, or its plain text (a price, a time left).
    [[nodiscard]] const std::string& ButtonCaption() const { return buttonCaption_; }
    [[nodiscard]] bool Drifting() const { return static_cast<bool>(drift_); }

    // A rental's wait, in hours to a time left; the wall clock of the run.
    static std::string RentTimeLeft(const SaveData& save, const std::string& vehicleId);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StartDrift();
    void StopDrift();
    void SetButtonKey(const std::string& key);
    void SetButtonText(const std::string& text);

    int backgroundIndex_ = kPlain;
    bool bound_ = false;
    bool usable_ = false;
    bool drifts_ = false;
    std::string buttonCaption_;
    std::shared_ptr<Runtime::Tween> drift_;
};

// The garage, opened from the menu: every vehicle of the game in a fixed order of groups, one row
// each. An owned vehicle is driven at once; a reached level vehicle is unlocked and a rental rented
// for a rewarded video; a premium one is bought in the store; the social-login vehicle comes with
// a login. The rows are made on the first opening, one per configured vehicle, and refilled on
// every opening. Each video answer pays only the request it was asked for, for the vehicle asked.
// Laid out by the template "Prefabs/UI/ChangeCarWindow", its rows by "Prefabs/UI/CarEntry"; a row
// is named after the vehicle it shows ("Canvas/ChangeCarWindow/List/Content/car2/Select").
class ChangeCarWindow final : public Runtime::Cloneable<ChangeCarWindow, UIWindow> {
public:
    using AdvertisementResult = VideoTicket::Result;
    static constexpr float kFadeSeconds = 0.2f;
    static constexpr const char* kRowTemplate = "Prefabs/UI/CarEntry";
    static constexpr float kRowHeight = 330.0f;

    Runtime::UI::CanvasGroup* canvasGroup = nullptr;
    // The row every vehicle's row is a copy of.
    const Runtime::GameObject* carEntryTemplate = nullptr;
    Runtime::UI::ScrollRect* scrollRect = nullptr;
    std::vector<CarEntry*> vehicleEntries;
    // The vehicle of the latest video request.
    std::string carToUnlock;

    ChangeCarWindow() = default;
    // Settings only: a copy has no rows and no offer outstanding.
    ChangeCarWindow(const ChangeCarWindow& other);

    // Finds the parts of the template (once) and wires the back button.
    void Bind();
    void Show() override;
    void ShowEffect() override;
    void HideEffect() override;
    void Close();
    void OnVehicleSelected(const std::string& id);
    void FbResultCallback(bool success);
    void VideoCarRentCallback(AdvertisementResult result, const std::string& vehicleId);
    void VideoCarUnlockCallback(AdvertisementResult result, const std::string& vehicleId);
    void UpdateList();
    // Every vehicle once, in the order of the groups; ids without a vehicle record are left out.
    [[nodiscard]] std::vector<const PlayerVehicleData*> SortVehiclesList() const;

private:
    void SelectOwned(const std::string& id);
    void TrackVideo(const char* event, const std::string& vehicleId) const;
    void StopFade();

    VideoTicket video_;
    VideoTicket login_;
    std::shared_ptr<Runtime::Tween> fade_;
    bool bound_ = false;
};

} // namespace Game::UI
