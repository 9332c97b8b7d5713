/*
 * Moves the save record's missions through a cycle: deal a chunk, add progress by type, pay each
 * claim, pay the bonus, then wait for the next chunk. `UpdateMissions` decides whether a chunk is
 * due, and both claim methods call it once the series count is reached. The missions, counts and
 * times live in the save record; the controller holds just its context, random source and event.
 * The private dealing methods dereference `Save()` and `Config()` unchecked, so the public methods
 * that lead to them must rule out null first.
 */
#include "game/missions/MissionsController.h"

#include "core/logging/Log.h"
#include "game/economy/Economy.h"
#include "game/missions/MissionsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "runtime/random/Random.h"
#include "runtime/time/Clock.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Game {

namespace {

Velmora::DateTime Now() {
    return Velmora::DateTime{Runtime::CurrentClock().LocalNow()};
}

bool Unclaimed(const MissionSaveData& mission) {
    return !mission.claimed;
}

} // namespace

MissionsController::MissionsController(MissionsContext context, Runtime::Random* random)
    : context_(std::move(context)), random_(random) {}

// An unset callback gives null, the same answer as a callback that has no record to offer.
SaveData* MissionsController::Save() const {
    return context_.saveData ? context_.saveData() : nullptr;
}

const MissionsConfig* MissionsController::Config() const {
    return context_.missionsConfig ? context_.missionsConfig() : nullptr;
}

void MissionsController::SaveGame() const {
    if (context_.saveGame)
        context_.saveGame();
}

// Callers rule out an empty list first, since a count of 0 leaves no index to pick. Without an own
// generator the global one is used.
int MissionsController::PickIndex(std::size_t count) {
    Runtime::Random& random = random_ != nullptr ? *random_ : Runtime::Random::Global();
    return random.Range(0, static_cast<int>(count));
}

// The pointer refers to an element of the save's vector, so it is good only until the chunk is
// dealt anew. Null also covers a save that has no chunk yet.
MissionSaveData* MissionsController::Held(std::string_view missionId) const {
    SaveData* save = Save();
    if (save == nullptr || !save->missions)
        return nullptr;
    for (MissionSaveData& mission : *save->missions)
        if (mission.missionId == missionId)
            return &mission;
    return nullptr;
}

// The reward of each mission of a new chunk, and the bonus when a series begins with it.
void MissionsController::ComputeRewards(std::int64_t& reward) const {
    SaveData& save = *Save();
    const PlayerConfig* player = context_.playerConfig ? context_.playerConfig() : nullptr;
    // Without a player configuration the base is 1000: at the default percentage of 0.2 each
    // mission then pays 200 and the bonus is 2000.
    const std::int64_t base = player != nullptr ? Economy::MissionRewardBase(*player, save) : 1000;
    reward = Economy::RoundHalfEven(static_cast<double>(Config()->missionRewardPercentage * static_cast<float>(base)));
    // A count of 0 marks the start of a series. A chunk dealt at a higher count leaves the bonus
    // as it was.
    if (save.completedMissions == 0)
        save.bonusRewardValue = 2 * base;
}

void MissionsController::DealFirstChunk(std::int64_t reward) {
    SaveData& save = *Save();
    const MissionsConfig& config = *Config();
    // From here on `missions` is non-null even if no id below is accepted, so later deals go
    // through `DealChunk`.
    save.missions = std::make_shared<std::vector<MissionSaveData>>();
    save.usedWeapons.clear();
    for (const std::string& id : config.firstMissions) {
        // The test uses the number accepted so far, not the position in the list, so an unknown id
        // leaves room for a later one.
        if (static_cast<int>(save.missions->size()) >= config.missionsInChunk)
            break;
        if (config.GetMission(id) == nullptr) {
            Velmora::Log::WarningFormat("The first mission '{0}' is not in the catalogue; skipped.", id);
            continue;
        }
        save.missions->push_back(MissionSaveData{id, 0, false, reward});
    }
}

void MissionsController::DealChunk(std::int64_t reward) {
    SaveData& save = *Save();
    const MissionsConfig& config = *Config();
    save.usedWeapons.clear();
    std::vector<const Mission*> candidates;
    for (const Mission& mission : config.missions)
        if (mission.enabled)
            candidates.push_back(&mission);
    // The previous chunk's missions are not dealt again at once.
    std::erase_if(candidates, [&](const Mission* mission) {
        return std::any_of(save.missions->begin(), save.missions->end(),
                           [&](const MissionSaveData& held) { return held.missionId == mission->missionId; });
    });
    Runtime::Random& random = random_ != nullptr ? *random_ : Runtime::Random::Global();
    random.Shuffle(std::span<const Mission*>(candidates));
    // Cleared only now, because the filter above still needs the old ids.
    save.missions->clear();
    for (int dealt = 0; dealt < config.missionsInChunk; ++dealt) {
        if (candidates.empty()) {
            Velmora::Log::WarningFormat("The mission catalogue has no mission of another type left; the chunk "
                                        "holds {0} of {1} missions.",
                                        dealt, config.missionsInChunk);
            break;
        }
        const Mission* picked = candidates[static_cast<std::size_t>(PickIndex(candidates.size()))];
        save.missions->push_back(MissionSaveData{picked->missionId, 0, false, reward});
        const MissionType type = picked->missionType;
        // Dropping the picked type keeps the types within a chunk distinct. With candidates of
        // types A, A and B and a chunk size of 3, two missions are dealt, the list runs empty and
        // the warning reports 2 of 3.
        std::erase_if(candidates, [type](const Mission* mission) { return mission->missionType == type; });
    }
}

// Unclaimed missions that the catalogue no longer holds could never be finished.
void MissionsController::ReplaceRetired() {
    SaveData& save = *Save();
    if (!save.missions)
        return;
    bool replaced = false;
    for (MissionSaveData& held : *save.missions) {
        if (held.claimed || Config()->GetMission(held.missionId) != nullptr)
            continue;
        // Copied because `Replace` overwrites the id and the warning names both.
        const std::string retired = held.missionId;
        if (Replace(held)) {
            Velmora::Log::WarningFormat("The held mission '{0}' is no longer in the catalogue; '{1}' takes its slot.",
                                        retired, held.missionId);
            replaced = true;
        }
    }
    if (replaced)
        SaveGame();
}

// May be called repeatedly: an early return leaves the chunk in place, and a new one is dealt only
// when no mission is unclaimed, no bonus waits and the time has come. Retired missions are
// replaced first; one left in its slot would count as unclaimed, could not be claimed, and would
// hold back the next chunk.
void MissionsController::UpdateMissions() {
    SaveData* save = Save();
    const MissionsConfig* config = Config();
    if (save == nullptr || config == nullptr)
        return;
    ReplaceRetired();
    if (save->missions && std::any_of(save->missions->begin(), save->missions->end(), Unclaimed))
        return;
    if (save->completedMissions >= config->missionsForBonus) {
        // An unpaid bonus keeps the finished series open.
        if (save->bonusRewardValue > 0)
            return;
        const Velmora::DateTime now = Now();
        // While the flag is unset, the next chunk follows at once because its time is set to now.
        // Once it is set, the wait is `missionsInterval`, 12 hours by default; the double
        // arithmetic keeps fractions such as 1.5 hours.
        if (!save->wasAdditionalMission) {
            save->nextMissionsTime = now;
            save->wasAdditionalMission = true;
        } else {
            const double hours = static_cast<double>(config->missionsInterval);
            save->nextMissionsTime = Velmora::DateTime{
                now.ticks + static_cast<std::int64_t>(std::llround(hours * static_cast<double>(Velmora::TimeSpan::TicksPerHour)))};
        }
        // With the count back at 0, calls made during the wait skip this block and do not push the
        // time further out. It also makes `ComputeRewards` set a new bonus for the next series.
        save->completedMissions = 0;
    }
    // A save without a chunk ignores the time and gets its first missions right away.
    if (save->missions && TimeToNewMissions().ticks > 0)
        return;
    std::int64_t reward = 0;
    ComputeRewards(reward);
    if (!save->missions)
        DealFirstChunk(reward);
    else
        DealChunk(reward);
}

bool MissionsController::ReportMissionProgress(MissionType missionType, int progressAmount) {
    SaveData* save = Save();
    const MissionsConfig* config = Config();
    if (save == nullptr || config == nullptr || !save->missions)
        return false;
    bool advanced = false;
    for (MissionSaveData& held : *save->missions) {
        if (!config->HasMission(missionType, held.missionId))
            continue;
        // Progress is not capped at the target; the claim tests accept a value at or above it.
        held.progress += progressAmount;
        advanced = true;
    }
    if (advanced)
        missionUpdated.Raise();
    return advanced;
}

void MissionsController::ReportMissionWeaponProgress(MissionType missionType, int progressAmount,
                                                     std::string_view weapon) {
    if (missionType != MissionType::UseWeapons) {
        (void)ReportMissionProgress(missionType, progressAmount);
        return;
    }
    SaveData* save = Save();
    if (save == nullptr || std::find(save->usedWeapons.begin(), save->usedWeapons.end(), weapon) != save->usedWeapons.end())
        return;
    // The weapon is remembered only when a held mission took the progress, so one used while no
    // such mission is held can still count later.
    if (ReportMissionProgress(missionType, progressAmount))
        save->usedWeapons.emplace_back(weapon);
}

std::int64_t MissionsController::ClaimMissionReward(std::string_view missionId) {
    SaveData* save = Save();
    const MissionsConfig* config = Config();
    MissionSaveData* held = Held(missionId);
    if (save == nullptr || config == nullptr || held == nullptr || held->claimed)
        return 0;
    const Mission* mission = config->GetMission(missionId);
    if (mission == nullptr || held->progress < mission->parameterValue)
        return 0;
    // Read now because `UpdateMissions` below may clear the vector that `held` points into.
    const std::int64_t reward = held->reward;
    save->completedMissions += 1;
    // Must be set before the count below, which would otherwise include this mission.
    held->claimed = true;
    save->currencyCount += reward;
    if (save->completedMissions < config->missionsForBonus) {
        const auto unclaimed = std::count_if(save->missions->begin(), save->missions->end(), Unclaimed);
        // Refills the slot only while the missions left cannot complete the series. With 3 slots
        // and 6 claims needed, claims 1 to 3 leave 2 unclaimed and give 3, 4 and 5, so the slot is
        // refilled; claim 4 gives 4 + 2 = 6 and the slot stays claimed.
        if (save->completedMissions + unclaimed < config->missionsForBonus)
            ReplaceMission(missionId);
    } else {
        UpdateMissions();
    }
    SaveGame();
    missionUpdated.Raise();
    return reward;
}

std::int64_t MissionsController::ClaimMissionBonus() {
    SaveData* save = Save();
    const MissionsConfig* config = Config();
    if (save == nullptr || config == nullptr || save->completedMissions < config->missionsForBonus)
        return 0;
    const std::int64_t bonus = save->bonusRewardValue;
    // Zeroed before `UpdateMissions`, whose bonus check would otherwise return and leave the
    // series unfinished.
    save->bonusRewardValue = 0;
    save->currencyCount += bonus;
    UpdateMissions();
    SaveGame();
    missionUpdated.Raise();
    return bonus;
}

bool MissionsController::Replace(MissionSaveData& held) {
    SaveData& save = *Save();
    const MissionsConfig& config = *Config();
    const Mission* current = config.GetMission(held.missionId);
    // When a weapon mission leaves its slot the counted weapons go with it, so a later one starts
    // from none.
    if (current != nullptr && current->missionType == MissionType::UseWeapons)
        save.usedWeapons.clear();
    std::set<MissionType> heldTypes;
    // The slot being replaced is in this list too, so the new mission also differs in type from
    // the one it follows, unless that one's id has left the catalogue.
    for (const MissionSaveData& other : *save.missions)
        if (const Mission* mission = config.GetMission(other.missionId))
            heldTypes.insert(mission->missionType);
    std::vector<const Mission*> candidates;
    for (const Mission& mission : config.missions)
        if (mission.enabled && !heldTypes.contains(mission.missionType))
            candidates.push_back(&mission);
    if (candidates.empty()) {
        Velmora::Log::WarningFormat("The mission catalogue has no mission of another type left; '{0}' keeps its slot.",
                                    held.missionId);
        return false;
    }
    const Mission* picked = candidates[static_cast<std::size_t>(PickIndex(candidates.size()))];
    // The slot is rewritten in place, without resizing the vector, so `ReplaceRetired` can call
    // this while looping over it.
    held.missionId = picked->missionId;
    held.progress = 0;
    held.claimed = false;
    return true;
}

void MissionsController::ReplaceMission(std::string_view missionId) {
    if (Config() == nullptr)
        return;
    MissionSaveData* held = Held(missionId);
    if (held == nullptr)
        return;
    if (Replace(*held))
        SaveGame();
}

bool MissionsController::IsAnyRewardToClaim() const {
    const SaveData* save = Save();
    const MissionsConfig* config = Config();
    if (save == nullptr || config == nullptr || !save->missions)
        return false;
    if (save->completedMissions >= config->missionsForBonus && save->bonusRewardValue > 0)
        return true;
    return std::any_of(save->missions->begin(), save->missions->end(), [&](const MissionSaveData& held) {
        const Mission* mission = config->GetMission(held.missionId);
        // A mission missing from the catalogue has no target to compare with, so it does not count
        // as claimable, matching `ClaimMissionReward`.
        return !held.claimed && mission != nullptr && held.progress >= mission->parameterValue;
    });
}

Velmora::TimeSpan MissionsController::TimeToNewMissions() const {
    const SaveData* save = Save();
    if (save == nullptr)
        return {};
    return Velmora::TimeSpan{save->nextMissionsTime.ticks - Now().ticks};
}

} // namespace Game
