/*
 * Searches the mission catalogue by scanning its vector from the front, which keeps catalogue
 * order and lets the first entry win when an id is repeated.
 */
#include "game/missions/MissionsConfig.h"

#include <algorithm>

namespace Game {

std::vector<std::string> MissionsConfig::GetMissions(MissionType type) const {
    std::vector<std::string> ids;
    for (const Mission& mission : missions)
        if (mission.missionType == type)
            ids.push_back(mission.missionId);
    return ids;
}

bool MissionsConfig::HasMission(MissionType type, std::string_view missionId) const {
    return std::any_of(missions.begin(), missions.end(), [&](const Mission& mission) {
        return mission.missionType == type && mission.missionId == missionId;
    });
}

const Mission* MissionsConfig::GetMission(std::string_view missionId) const {
    const auto found = std::find_if(missions.begin(), missions.end(),
                                    [&](const Mission& mission) { return mission.missionId == missionId; });
    // The pointer refers to an element of `missions`, so it must not be kept across a change to
    // that vector.
    return found != missions.end() ? &*found : nullptr;
}

} // namespace Game
