/*
 * Draws the held missions from the save and passes the player's clicks on to the missions
 * controller. UpdateWindow is the centre: it reads the save, the config and the time left, picks
 * the state to show and refills the rows by index. A row holds a mission's id and two callbacks,
 * so a click goes from row to window to controller and comes back as UpdateWindow(false). Update
 * watches the countdown and asks for a full refresh when it runs out. Nothing is filled in until
 * cachedUiController leads to a game with its save, config and controller.
 */
#include "game/ui/MissionsWindow.h"

#include "core/logging/Log.h"
#include "game/missions/MissionsConfig.h"
#include "game/missions/MissionsController.h"
#include "game/records/SaveData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/WindowLinks.h"
#include "game/utils/TimeUtils.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <algorithm>
#include <string>

namespace Game::UI {
namespace {

using Links::SetActive;
using Wrappers::QvSdkWrapper;

constexpr const char* kRowsPath = "Panel/Missions/List";

// A missing part gives the world origin, so a payment still has a place to start from.
glm::vec3 WorldPositionOf(const Runtime::UI::RectTransform* rect) {
    return rect != nullptr ? glm::vec3(rect->WorldCenter(), 0.0f) : glm::vec3(0.0f);
}

// Null when the game cannot be reached or has no controller yet; callers then do nothing.
MissionsController* Missions(const UIController* ui) {
    auto* game = Links::GameOf(ui);
    return game != nullptr ? game->missionsController.get() : nullptr;
}

} // namespace

// --- One row -------------------------------------------------------------------------------------

void MissionListElement::Bind() {
    // The parts are looked up by path below this row's own object. The click handlers are added on
    // top of what the buttons have, so a second call would make one click claim or re-roll twice.
    Runtime::GameObject& root = gameObject();
    mainPanel = &Runtime::UI::RectOf(root);
    frameImage = root.GetComponent<Runtime::UI::Image>();
    missionNameLabel = Links::LabelAt(root, "Name");
    rewardLabel = Links::LabelAt(root, "Reward/Label");
    currencyIcon = ChildPart<Runtime::UI::RectTransform>(root, "Reward/Coin").Get();
    inProgressPanel = Links::ObjectAt(root, "InProgress");
    progressSlider = ChildPart<Runtime::UI::Slider>(root, "InProgress/Progress").Get();
    reRollButton = Links::ObjectAt(root, "ReRoll");
    reRollForAd = Links::ObjectAt(root, "ReRoll/ForAd");
    freeReRoll = Links::ObjectAt(root, "ReRoll/Free");
    completedPanel = Links::ObjectAt(root, "Collect");
    collectCanvasGroup = ChildPart<Runtime::UI::CanvasGroup>(root, "Collect").Get();
    if (auto* collect = Links::AddButton(completedPanel))
        collect->onClick.Add([this] { ClaimReward(); });
    if (auto* again = Links::AddButton(reRollButton))
        again->onClick.Add([this] { ReRoll(); });
}

// Refills the whole row, because the same row object shows a different mission after a re-roll or
// a new chunk. Both callbacks are replaced together with the id they will be given.
void MissionListElement::SetMissionData(const Mission& mission, const MissionSaveData& missionSaveData,
                                        Claim claimCallback, ReRollCall reRollCallback, bool noAds) {
    claim = std::move(claimCallback);
    reRoll = std::move(reRollCallback);
    missionId = missionSaveData.missionId;
    // Matches the path ReRollCallback takes: owners of the no-ads purchase re-roll at once, others
    // watch a video first.
    SetActive(reRollForAd, !noAds);
    SetActive(freeReRoll, noAds);
    const int target = mission.parameterValue;
    // Reaching the target is enough, and overshooting counts too. With a target of 5, progress 3
    // gives the 150 high row with its slider, while 5 or 6 gives the 190 high row with the collect
    // button.
    const bool done = missionSaveData.progress >= target;
    if (mainPanel != nullptr)
        mainPanel->layout.sizeDelta.y = panelHeight[done ? 1 : 0];
    if (collectCanvasGroup != nullptr) {
        collectCanvasGroup->blocksRaycasts = done;
        collectCanvasGroup->interactable = done;
    }
    SetActive(reRollButton, !done);
    SetActive(inProgressPanel, !done);
    SetActive(completedPanel, done);
    if (frameImage != nullptr)
        frameImage->greyscale = !done;
    if (rewardLabel != nullptr)
        rewardLabel->SetTextDirectly(std::to_string(missionSaveData.reward));
    // A finished row keeps its name too: a row made for this showing has no earlier one.
    if (missionNameLabel != nullptr) {
        // A target of 1 is named without a number and gets no slider below, as it has no steps
        // between nothing and done.
        if (target > 1)
            missionNameLabel->SetText(mission.localeKey, std::to_string(target));
        else
            missionNameLabel->SetText(mission.localeKey);
    }
    // The slider lies inside the in-progress panel, which is already hidden for a finished row.
    if (done)
        return;
    if (target > 1) {
        if (progressSlider != nullptr) {
            // Both sides are cast first, since integer division would give 0 until the end: 3 of 5
            // must show 0.6. The branch guarantees a target above 1, so the divisor is never zero.
            // Filling the slider from data must not raise its change event.
            progressSlider->SetValueWithoutNotify(static_cast<float>(missionSaveData.progress) /
                                                  static_cast<float>(target));
            progressSlider->gameObject().SetActive(true);
        }
    } else {
        if (progressSlider != nullptr)
            progressSlider->gameObject().SetActive(false);
    }
}

// The row changes nothing itself. It hands over its id and the place of its coin icon, where the
// flying coins start, and the window redraws it afterwards.
void MissionListElement::ClaimReward() {
    if (claim)
        claim(missionId, WorldPositionOf(currencyIcon));
}

void MissionListElement::ReRoll() {
    if (reRoll)
        reRoll(missionId);
}

// --- The window ----------------------------------------------------------------------------------

MissionsWindow* MissionsWindow::Create(Runtime::GameObject& canvas) {
    Runtime::GameObject* root = Links::FromTemplate(canvas, "Prefabs/UI/MissionsWindow", "MissionsWindow");
    if (root == nullptr)
        return nullptr;
    auto& window = root->AddComponent<MissionsWindow>();
    window.Bind();
    return &window;
}

// Run once, from Create: the step objects are appended and the layout group is added without
// looking for earlier ones, so a second call would double them.
void MissionsWindow::Bind() {
    const Runtime::GameObject& root = gameObject();
    // The index is the state used in UpdateWindow: 0 while the safe is closed, 1 when the bonus is
    // ready. The background colours follow the same order.
    safeSprites[0].name = "safeClosed";
    safeSprites[1].name = "safeOpen";
    bonusReadyPanel = Links::ObjectAt(root, "Panel/Safe/BonusReady");
    roadBg = Links::ObjectAt(root, "Panel/Safe/Road");
    safeImage = ChildPart<Runtime::UI::Image>(root, "Panel/Safe/SafeImage").Get();
    safeBackground = ChildPart<Runtime::UI::Image>(root, "Panel/Safe").Get();
    missionsCountLabel = Links::LabelAt(root, "Panel/Safe/MissionsCount");
    bonusRewardLabel = Links::LabelAt(root, "Panel/Safe/BonusReward");
    missionsReadyPanel = Links::ObjectAt(root, "Panel/Missions");
    missionsNotReadyPanel = Links::ObjectAt(root, "Panel/Waiting");
    timeLeftLabel = ChildPart<Runtime::UI::Text>(root, "Panel/Waiting/TimeLeft").Get();
    if (auto* steps = Links::ObjectAt(root, "Panel/Safe/Steps"))
        for (Runtime::Transform* step : steps->transform().children())
            safeStepsObjects.push_back(&step->gameObject());
    if (auto* list = Links::ObjectAt(root, kRowsPath)) {
        auto& layout = list->AddComponent<Runtime::UI::VerticalLayoutGroup>();
        layout.spacing = 20.0f;
        layout.childAlignment = Runtime::UI::TextAnchor::UpperCenter;
        layoutGroup = &layout;
    }
    // The template's row is the pattern of every row: it stays hidden and unwired.
    rowTemplate_ = Links::ObjectAt(root, std::string(kRowsPath) + "/Row");
    SetActive(rowTemplate_, false);
    if (auto* collect = Links::AddButton(Links::ObjectAt(root, "Panel/Safe/BonusReady/Collect")))
        collect->onClick.Add([this] { CollectBonus(); });
    if (auto* close = Links::AddButton(Links::ObjectAt(root, "Close")))
        close->onClick.Add([this] { Hide(); });
}

// Rows are added and never removed; UpdateWindow hides the ones it does not need. Calling it again
// with the same or a smaller count does nothing.
void MissionsWindow::EnsureRows(std::size_t count) {
    if (rowTemplate_ == nullptr)
        return;
    while (missions.size() < count) {
        Runtime::GameObject& row = Runtime::Instantiate(*rowTemplate_, &rowTemplate_->transform().parent()->transform());
        // The name uses the size before the row is appended, so names start at Row0 and match the
        // index in `missions`.
        row.SetName("Row" + std::to_string(missions.size()));
        // The component is added to the copy rather than kept on the pattern, so each row finds
        // its own parts and wires its own buttons.
        auto& element = row.AddComponent<MissionListElement>();
        element.Bind();
        missions.push_back(&element);
    }
}

// The contents are brought up to date before the window appears, so it does not open with the
// previous showing's rows.
void MissionsWindow::Show() {
    UpdateWindow(true);
    UIWindow::Show();
}

void MissionsWindow::Hide() {
    // The re-roll request ends with the window, so a video asked for in this showing is not left
    // outstanding for the next one.
    video_.Withdraw();
    updateTime = false;
    UIWindow::Hide();
}

// With `updateMissions` the controller first brings the held missions up to date and the result is
// saved; only then is anything read for display. Claims and re-rolls pass false, as they only need
// the new state drawn.
void MissionsWindow::UpdateWindow(bool updateMissions) {
    auto* game = Links::GameOf(cachedUiController);
    MissionsController* controller = Missions(cachedUiController);
    SaveData* save = Links::SaveOf(cachedUiController);
    const MissionsConfig* config = game != nullptr ? game->missionsConfig.get() : nullptr;
    if (game == nullptr || controller == nullptr || save == nullptr || config == nullptr)
        return;
    if (updateMissions) {
        controller->UpdateMissions();
        game->SaveData();
    }
    if (missionsCountLabel != nullptr)
        missionsCountLabel->SetParameter(0, std::to_string(config->missionsForBonus));
    if (bonusRewardLabel != nullptr)
        bonusRewardLabel->SetParameter(0, std::to_string(save->bonusRewardValue));

    const Velmora::TimeSpan timeLeft = controller->TimeToNewMissions();
    // No time left means the missions can be played; otherwise the waiting panel is shown and
    // `updateTime` makes Update keep the countdown running.
    const bool ready = timeLeft.ticks <= 0;
    SetActive(missionsReadyPanel, ready);
    SetActive(missionsNotReadyPanel, !ready);
    updateTime = !ready;
    if (!ready)
        UpdateTimeLeft(timeLeft);

    // Both conditions are needed: enough claims, and a reward worth paying. With a reward value of
    // 0 the safe stays closed whatever the count.
    const bool bonus = save->completedMissions >= config->missionsForBonus && save->bonusRewardValue > 0;
    const int state = bonus ? 1 : 0;
    if (safeBackground != nullptr)
        safeBackground->colour = safeBackgroundColors[state];
    if (safeImage != nullptr)
        safeImage->sprite = safeSprites[state];
    SetActive(bonusReadyPanel, bonus);
    SetActive(roadBg, !bonus);
    // The first `completedMissions` steps are lit: after 2 claims, steps 0 and 1. While waiting or
    // with the bonus ready, none are.
    for (std::size_t i = 0; i < safeStepsObjects.size(); ++i)
        SetActive(safeStepsObjects[i], ready && !bonus && static_cast<int>(i) < save->completedMissions);

    const std::size_t held = save->missions ? save->missions->size() : 0;
    // A negative chunk size is raised to 0 before the cast, where it would otherwise become a huge
    // row count. Holding 2 missions with a chunk of 3 asks for 3 rows, and the third is hidden
    // below.
    EnsureRows(std::max<std::size_t>(held, static_cast<std::size_t>(std::max(config->missionsInChunk, 0))));
    for (std::size_t j = 0; j < missions.size(); ++j) {
        Runtime::GameObject& row = missions[j]->gameObject();
        // The index check has to come before the save's list is read, because there can be more
        // rows than held missions, or no list at all.
        if (!ready || bonus || j >= held) {
            row.SetActive(false);
            continue;
        }
        const MissionSaveData& record = (*save->missions)[j];
        const Mission* mission = config->GetMission(record.missionId);
        // A claimed mission stays in the list, so its row is hidden and the others keep their
        // places.
        if (record.claimed || mission == nullptr) {
            if (mission == nullptr)
                Velmora::Log::Warning("The held mission '" + record.missionId +
                                      "' is not in the tuning data; its row is not shown.");
            row.SetActive(false);
            continue;
        }
        row.SetActive(true);
        // The callbacks receive the mission's id, not the row's index, so a click names the
        // mission even if the rows are refilled.
        missions[j]->SetMissionData(
            *mission, record,
            [this](const std::string& id, glm::vec3 position) { ClaimCallback(id, position); },
            [this](const std::string& id) { ReRollCallback(id); }, save->noAdsIAPBought);
    }
}

void MissionsWindow::UpdateTimeLeft(Velmora::TimeSpan timeLeft) {
    if (timeLeftLabel != nullptr)
        timeLeftLabel->text = TimeUtils::GetFormattedTimeLeft(timeLeft, false);
}

void MissionsWindow::Update() {
    if (!updateTime)
        return;
    MissionsController* controller = Missions(cachedUiController);
    if (controller == nullptr)
        return;
    const Velmora::TimeSpan timeLeft = controller->TimeToNewMissions();
    if (timeLeft.ticks <= 0) {
        // Cleared before the refresh, which sets it again only if there is still time to wait. If
        // the refresh returns early, the countdown stays stopped.
        updateTime = false;
        UpdateWindow(true);
    } else {
        UpdateTimeLeft(timeLeft);
    }
}

void MissionsWindow::ClaimCallback(const std::string& missionId, glm::vec3 currencyParticlesStartPosition) {
    MissionsController* controller = Missions(cachedUiController);
    if (controller == nullptr)
        return;
    const std::int64_t coins = controller->ClaimMissionReward(missionId);
    // Nothing was paid, so no coins fly and the window stays as it is.
    if (coins <= 0)
        return;
    Links::ShowPayment(cachedUiController, currencyParticlesStartPosition, coins);
    UpdateWindow(false);
}

void MissionsWindow::CollectBonus() {
    MissionsController* controller = Missions(cachedUiController);
    if (controller == nullptr)
        return;
    const std::int64_t coins = controller->ClaimMissionBonus();
    if (coins <= 0)
        return;
    // The coins fly out of the safe's image, or from the origin when the template has none.
    Links::ShowPayment(cachedUiController,
                       WorldPositionOf(safeImage != nullptr ? &Runtime::UI::RectOf(safeImage->gameObject()) : nullptr),
                       coins);
    UpdateWindow(false);
}

void MissionsWindow::ReRollCallback(const std::string& missionId) {
    missionToReroll = missionId;
    const SaveData* save = Links::SaveOf(cachedUiController);
    if (save != nullptr && save->noAdsIAPBought) {
        ReRollMission(missionId);
        return;
    }
    // The id is captured by value because the answer arrives after this call has returned, when
    // the caller's string may hold something else.
    if (auto* wrapper = Links::WrapperOf(cachedUiController))
        wrapper->ShowVideo("mission_reroll", video_.Ask<VideoTicket::Result>(
                                                 "mission_reroll", [this, missionId](VideoTicket::Result result) {
                                                     VideoCallback(result, missionId);
                                                 }));
}

// Only a video watched to the end earns the re-roll; any other result leaves the mission in place
// and sends no event.
void MissionsWindow::VideoCallback(VideoTicket::Result result, const std::string& missionId) {
    if (result != VideoTicket::Result::Finished)
        return;
    video_.Withdraw(); // one answer per request
    const SaveData* save = Links::SaveOf(cachedUiController);
    QvSdkWrapper::TrackEvent("video_for_mission_reroll",
                             {{"level_id", std::to_string(save != nullptr ? save->currentLevelOverall : 0)},
                              {"max_level_id", std::to_string(save != nullptr ? save->maxLevelOverall : 0)},
                              {"mission_id", missionId}});
    ReRollMission(missionId);
}

// Shared end of the free path and the video path. The redraw shows whatever mission the list now
// holds at that index.
void MissionsWindow::ReRollMission(const std::string& missionId) {
    if (MissionsController* controller = Missions(cachedUiController))
        controller->ReplaceMission(missionId);
    UpdateWindow(false);
}

} // namespace Game::UI
