#pragma once

#include "data/config/DataConfigNode.h"

#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Data {

// The configured profiles: a profile's unique identifier prefixes the stored keys of every
// container that supports profiles. Without configured profiles there is one, "DefaultProfile",
// with the identifier "". Set once per start of the data service.
class Profiles {
public:
    static constexpr const char* FirstProfileUniqueId = "";
    static constexpr const char* DefaultProfileKey = "DefaultProfile";

    void Initialize(const std::vector<ProfileDefinition>& configuredProfiles);

    [[nodiscard]] std::vector<std::string> GetProfilesKeys() const;
    [[nodiscard]] const std::vector<ProfileDefinition>& GetProfiles() const { return profilesDefinitions_; }
    // The first match in list order; null when none.
    [[nodiscard]] const ProfileDefinition* GetProfile(std::string_view profileKey) const;
    [[nodiscard]] const ProfileDefinition* GetProfileByIdentifier(std::string_view profileIdentifier) const;
    [[nodiscard]] bool ProfileExists(std::string_view profileKey) const {
        return GetProfile(profileKey) != nullptr;
    }
    [[nodiscard]] bool ProfileExistsByIdentifier(std::string_view profileIdentifier) const {
        return GetProfileByIdentifier(profileIdentifier) != nullptr;
    }

private:
    std::vector<ProfileDefinition> profilesDefinitions_;
};

} // namespace Velmora::Data
