/*
 * Holds the profile list and answers lookups by key or by identifier with a linear scan, handing
 * out pointers into the list itself.
 */
#include "data/profiles/Profiles.h"

#include <algorithm>

namespace Velmora::Data {

void Profiles::Initialize(const std::vector<ProfileDefinition>& configuredProfiles) {
    // Replaces the whole list, so pointers and references obtained from earlier lookups must not
    // be used after another call.
    profilesDefinitions_ = configuredProfiles;
    if (profilesDefinitions_.empty())
        profilesDefinitions_.push_back({DefaultProfileKey, FirstProfileUniqueId});
}

std::vector<std::string> Profiles::GetProfilesKeys() const {
    std::vector<std::string> keys;
    for (const auto& profile : profilesDefinitions_)
        keys.push_back(profile.key);
    return keys;
}

const ProfileDefinition* Profiles::GetProfile(std::string_view profileKey) const {
    const auto found = std::ranges::find(profilesDefinitions_, profileKey, &ProfileDefinition::key);
    // The pointer refers to the stored element, not to a copy, and the caller does not own it.
    return found != profilesDefinitions_.end() ? &*found : nullptr;
}

const ProfileDefinition* Profiles::GetProfileByIdentifier(std::string_view profileIdentifier) const {
    const auto found =
        std::ranges::find(profilesDefinitions_, profileIdentifier, &ProfileDefinition::uniqueIdentifier);
    return found != profilesDefinitions_.end() ? &*found : nullptr;
}

} // namespace Velmora::Data
