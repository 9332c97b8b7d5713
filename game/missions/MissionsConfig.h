#pragma once

#include "game/records/GameEnums.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Game {

// One catalogue mission. A disabled mission is never dealt, but a save that holds one still
// counts it.
struct Mission {
    std::string missionId;
    MissionType missionType = MissionType::KillHumans;
    std::string localeKey; // takes the target as parameter when the target is above 1
    std::int32_t parameterValue = 0;
    bool enabled = true;
};

// The mission catalogue and the rules' numbers.
class MissionsConfig {
public:
    std::vector<Mission> missions;
    float missionsInterval = 12.0f; // hours between chunks after the first bonus
    std::int32_t missionsInChunk = 3;
    std::int32_t missionsForBonus = 6;
    float missionRewardPercentage = 0.2f;
    std::vector<std::string> firstMissions;

    // Ids of every catalogue mission of the type, enabled or not, in catalogue order.
    [[nodiscard]] std::vector<std::string> GetMissions(MissionType type) const;
    // Whether that list holds `missionId` (asked on every shot: no list is made).
    [[nodiscard]] bool HasMission(MissionType type, std::string_view missionId) const;
    // The first catalogue mission with the id, or null.
    [[nodiscard]] const Mission* GetMission(std::string_view missionId) const;
};

} // namespace Game
