#pragma once

#include "core/time/DateTime.h"
#include "game/records/GameEnums.h"
#include "runtime/base/Event.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Runtime {
class Random;
}

namespace Game {

class MissionsConfig;
class PlayerConfig;
class SaveData;
struct Mission;
struct MissionSaveData;

// What the missions work on, reached through the game controller that creates them: its save
// record and configurations (read at every call, so a reloaded record is seen) and its save.
struct MissionsContext {
    std::function<SaveData*()> saveData;
    std::function<const MissionsConfig*()> missionsConfig;
    std::function<const PlayerConfig*()> playerConfig;
    std::function<void()> saveGame;
};

// The rules of the missions: chunks of missions dealt from the catalogue, progress reported by
// type, claims that pay the reward fixed at dealing and replace the slot while the series needs
// more, the bonus after `missionsForBonus` claims and the wait for the next chunk. Random picks
// come from the run's seeded generator; times are local. Main thread only.
class MissionsController {
public:
    explicit MissionsController(MissionsContext context, Runtime::Random* random = nullptr);

    // Raised after any progress or claim.
    Runtime::Event<> missionUpdated;

    // Deals a new chunk when one is due. Also replaces an unclaimed held mission whose id has left
    // the catalogue (its reward kept), so a changed catalogue never leaves a slot that cannot end.
    void UpdateMissions();
    // Adds the amount to every held mission of the type's catalogue ids; true (and the event)
    // when one was advanced.
    bool ReportMissionProgress(MissionType missionType, int progressAmount);
    // For UseWeapons, counts each weapon once per chunk; otherwise ReportMissionProgress.
    void ReportMissionWeaponProgress(MissionType missionType, int progressAmount, std::string_view weapon);
    // The coins paid (0 when the mission is not held, claimed already or unfinished).
    std::int64_t ClaimMissionReward(std::string_view missionId);
    std::int64_t ClaimMissionBonus();
    // Deals another mission of a type no held mission has into that slot (the reward stays). With
    // no such mission in the catalogue the slot is kept, with a warning.
    void ReplaceMission(std::string_view missionId);
    [[nodiscard]] bool IsAnyRewardToClaim() const;
    // nextMissionsTime minus now; negative when due.
    [[nodiscard]] Velmora::TimeSpan TimeToNewMissions() const;

private:
    [[nodiscard]] SaveData* Save() const;
    [[nodiscard]] const MissionsConfig* Config() const;
    [[nodiscard]] MissionSaveData* Held(std::string_view missionId) const;
    [[nodiscard]] int PickIndex(std::size_t count);
    void ComputeRewards(std::int64_t& reward) const;
    void DealFirstChunk(std::int64_t reward);
    void DealChunk(std::int64_t reward);
    void ReplaceRetired();
    bool Replace(MissionSaveData& held);
    void SaveGame() const;

    MissionsContext context_;
    Runtime::Random* random_;
};

} // namespace Game
