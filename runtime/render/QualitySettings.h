#pragma once

#include "runtime/base/Event.h"

#include <array>
#include <string_view>

namespace Runtime {

// The graphics quality levels the game picks from; what each level changes is the game's choice
// (far clipping, fog, effects), read back through `GetQualityLevel` and `Changed`.
class QualitySettings {
public:
    static constexpr std::array<std::string_view, 3> names{"Low", "Medium", "High"};

    [[nodiscard]] static int GetQualityLevel();
    // Out-of-range levels are clamped to the list.
    static void SetQualityLevel(int level);
    [[nodiscard]] static Event<int>& Changed();
};

} // namespace Runtime
