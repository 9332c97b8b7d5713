/*
 * Answers the actors' questions by passing them on to the missions, the interface, the camera and
 * the road. Any of these may be absent: a report is then dropped, and a query gets null, the menu
 * camera or an empty name, so an actor needs no check of its own before asking.
 */
#include "game/GameController.h"

#include "game/camera/CameraController.h"
#include "game/missions/MissionsController.h"
#include "game/road/ChunksController.h"
#include "game/ui/UIController.h"

// What actors ask of the flow (the level and encounter rules that answer them live with the flow).

namespace Game {

void GameController::ReportMissionProgress(MissionType missionType, int progressAmount) {
    if (missionsController)
        (void)missionsController->ReportMissionProgress(missionType, progressAmount);
}

void GameController::ReportMissionWeaponProgress(MissionType missionType, int progressAmount,
                                                 std::string_view weapon) {
    if (missionsController)
        missionsController->ReportMissionWeaponProgress(missionType, progressAmount, weapon);
}

// Callers have to check for null, since the HUD is reached through the interface controller.
IGameplayHud* GameController::GetGameplayHud() {
    return uiController != nullptr ? uiController->gameplayHud : nullptr;
}

CameraType GameController::GetCurrentCameraType() const {
    return cameraController != nullptr ? cameraController->currentCameraType : CameraType::Menu;
}

std::string GameController::ReflectionCube() const {
    return chunksController != nullptr ? chunksController->reflectionTexture : std::string{};
}

} // namespace Game
