#pragma once

#include "core/config/SelectorAttribute.h"

namespace Velmora::Audio::Configuration {

// Authoring aids on fields that name a sound: a drop-down of the configured keys (with the group
// keys when asked), and a picker of the sound file. No choices at run time.
struct SoundKeyAttribute : SelectorAttribute {
    explicit SoundKeyAttribute(bool includeGroups = false) : includeGroups(includeGroups) {}
    [[nodiscard]] std::vector<std::string> Elements() const override { return {}; }

    bool includeGroups = false;
};
struct SoundObjectPathAttribute : AssetPathAttribute {};

// Former names.
struct AudioKeyAttribute : SoundKeyAttribute {
    using SoundKeyAttribute::SoundKeyAttribute;
};
struct AudioObjectPathAttribute : SoundObjectPathAttribute {};

} // namespace Velmora::Audio::Configuration
