#pragma once

#include "core/time/DateTime.h"
#include "game/ui/UIWindow.h"
#include "game/ui/VideoTicket.h"
#include "runtime/ui/Image.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Runtime {
class GameObject;
}
namespace Runtime::UI {
class CanvasGroup;
class RectTransform;
class Slider;
class Text;
class VerticalLayoutGroup;
}
namespace Velmora::Localization {
class Label;
}
namespace Game {
struct Mission;
struct MissionSaveData;
}

// The held missions with their claims and re-rolls, the bonus safe that opens after enough
// claims, and the countdown to the next chunk. Three states: missions running (rows shown), bonus
// ready (the safe open, rows hidden) and waiting (the countdown, rows hidden). Laid out by the
// template "Prefabs/UI/MissionsWindow": rows "Canvas/MissionsWindow/Panel/Missions/List/Row0"...
// (each with "Collect" and "ReRoll"), the safe's "Canvas/MissionsWindow/Panel/Safe/BonusReady/Collect"
// and "Canvas/MissionsWindow/Close".
namespace Game::UI {

class CustomButton;

// One row of the list: a held mission with its progress, reward, collect and re-roll buttons.
class MissionListElement final : public Runtime::Cloneable<MissionListElement> {
public:
    using Claim = std::function<void(const std::string& missionId, glm::vec3 currencyParticlesStartPosition)>;
    using ReRollCall = std::function<void(const std::string& missionId)>;

    Runtime::UI::CanvasGroup* collectCanvasGroup = nullptr;
    Velmora::Localization::Label* missionNameLabel = nullptr;
    Velmora::Localization::Label* rewardLabel = nullptr;
    Runtime::GameObject* completedPanel = nullptr;
    Runtime::GameObject* inProgressPanel = nullptr;
    Runtime::UI::Slider* progressSlider = nullptr;
    Runtime::UI::Image* frameImage = nullptr;
    Runtime::UI::RectTransform* currencyIcon = nullptr;
    Runtime::GameObject* reRollForAd = nullptr;
    Runtime::GameObject* freeReRoll = nullptr;
    Runtime::GameObject* reRollButton = nullptr;
    std::array<float, 2> panelHeight{150.0f, 190.0f}; // in progress, completed
    Runtime::UI::RectTransform* mainPanel = nullptr;

    std::string missionId;
    Claim claim;
    ReRollCall reRoll;

    // Finds its parts below its object and wires its two buttons.
    void Bind();
    void SetMissionData(const Mission& mission, const MissionSaveData& missionSaveData, Claim claimCallback,
                        ReRollCall reRollCallback, bool noAds);
    void ClaimReward();
    void ReRoll();
};

class MissionsWindow final : public Runtime::Cloneable<MissionsWindow, UIWindow> {
public:
    std::vector<MissionListElement*> missions;
    std::vector<Runtime::GameObject*> safeStepsObjects;
    Runtime::GameObject* bonusReadyPanel = nullptr;
    Runtime::GameObject* missionsReadyPanel = nullptr;
    Runtime::GameObject* missionsNotReadyPanel = nullptr;
    Runtime::GameObject* roadBg = nullptr;
    Runtime::UI::Image* safeImage = nullptr;
    Runtime::UI::Image* safeBackground = nullptr;
    std::array<Runtime::UI::Sprite, 2> safeSprites;
    std::array<glm::vec4, 2> safeBackgroundColors{glm::vec4{0.18f, 0.22f, 0.3f, 1.0f},
                                                  glm::vec4{0.95f, 0.72f, 0.16f, 1.0f}};
    Velmora::Localization::Label* missionsCountLabel = nullptr;
    Velmora::Localization::Label* bonusRewardLabel = nullptr;
    Runtime::UI::VerticalLayoutGroup* layoutGroup = nullptr;
    Runtime::UI::Text* timeLeftLabel = nullptr;

    bool updateTime = false;
    std::string missionToReroll;

    // The window from its template below the canvas; null (with an error) without the template.
    static MissionsWindow* Create(Runtime::GameObject& canvas);

    void Show() override;
    void Hide() override;
    void UpdateWindow(bool updateMissions);
    void UpdateTimeLeft(Velmora::TimeSpan timeLeft);
    void ClaimCallback(const std::string& missionId, glm::vec3 currencyParticlesStartPosition);
    void CollectBonus();
    void ReRollCallback(const std::string& missionId);
    void VideoCallback(VideoTicket::Result result, const std::string& missionId);
    void ReRollMission(const std::string& missionId);

protected:
    void Update() override;

private:
    void Bind();
    // At least `count` rows, made from the template's row.
    void EnsureRows(std::size_t count);

    Runtime::GameObject* rowTemplate_ = nullptr;
    VideoTicket video_;
};

} // namespace Game::UI
