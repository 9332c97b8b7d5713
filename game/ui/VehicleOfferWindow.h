#pragma once

#include "game/ui/UIWindow.h"
#include "game/ui/VideoTicket.h"
#include "runtime/objects/GameObject.h"

#include <memory>
#include <string>

namespace Runtime::UI {
class CanvasGroup;
class Image;
}
namespace Velmora::Localization {
class Label;
}
namespace Game {
struct PlayerVehicleData;
}

// The two twin offers of a vehicle against the player's current one: take over the beaten
// enemy's vehicle for the rest of the level (`StealCarWindow`), or play the bonus level with the
// shown vehicle (`BonusLevelWindow`). Accepting is free or costs a rewarded video
// ("steal_vehicle" for both); the decline button fades in after a second. A showing takes one
// answer: a second accept or decline, or a video that finishes after the answer, does nothing.
// Laid out by the template "Prefabs/UI/VehicleOfferWindow"; the answers are
// "Canvas/StealCarWindow/Accept" and "Canvas/StealCarWindow/Decline" (and the same below
// "Canvas/BonusLevelWindow").
namespace Game::UI {

class CustomButton;
class VehicleStats;

class VehicleOfferWindow : public Runtime::Cloneable<VehicleOfferWindow, UIWindow> {
public:
    Runtime::GameObject* freePanel = nullptr;
    Runtime::GameObject* adPanel = nullptr;
    // The garage's stats panel, below "Panel/Stats".
    VehicleStats* vehicleStats = nullptr;
    Runtime::UI::Image* newVehicleUnlockedIcon = nullptr;
    Runtime::GameObject* extraLabelObject = nullptr;
    Velmora::Localization::Label* extraLabel = nullptr;
    Velmora::Localization::Label* nameLabel = nullptr;
    Runtime::UI::CanvasGroup* noThanksPanel = nullptr;
    CustomButton* accept = nullptr;
    CustomButton* decline = nullptr;

    bool isFree = false;
    std::string vehicleId;

    // The window from its template below the canvas, named `name`, its title the text key
    // `titleKey` and its accept caption `acceptKey`; null (with an error) without the template.
    template <typename W>
    static W* Create(Runtime::GameObject& canvas, const std::string& name, const std::string& titleKey,
                     const std::string& acceptKey) {
        Runtime::GameObject* root = Built(canvas, name);
        if (root == nullptr)
            return nullptr;
        auto& window = root->AddComponent<W>();
        window.Bind(titleKey, acceptKey);
        return &window;
    }

    using UIWindow::Show;
    void Show(const PlayerVehicleData& playerVehicleData, bool free);
    void Hide() override;
    void SelectVehicle();
    void NoThanks();
    void VideoCallback(VideoTicket::Result result);

protected:
    // The answer of a showing, once.
    void Answer(bool accepted);
    // What the answer calls in the game.
    virtual void Respond(bool /*accepted*/) {}

private:
    static Runtime::GameObject* Built(Runtime::GameObject& canvas, const std::string& name);
    void Bind(const std::string& titleKey, const std::string& acceptKey);

    VideoTicket video_;
    bool answered_ = false;
};

// A vehicle to take over mid-level: the answer goes to `GameController::BackFromSteal`.
class StealCarWindow final : public Runtime::Cloneable<StealCarWindow, VehicleOfferWindow> {
public:
    void StealVehicle() { Answer(true); }

protected:
    void Respond(bool accepted) override;
};

// A bonus level with a vehicle of its own: the answer goes to `GameController::RespondToBonusLevel`.
class BonusLevelWindow final : public Runtime::Cloneable<BonusLevelWindow, VehicleOfferWindow> {
public:
    void PlayBonusLevel() { Answer(true); }

protected:
    void Respond(bool accepted) override;
};

} // namespace Game::UI
