/*
 * Holds one quality level for the whole program, starting at the highest, and raises an event when
 * it really changes.
 */
#include "runtime/render/QualitySettings.h"

#include <algorithm>

namespace Runtime {

namespace {
int currentLevel = static_cast<int>(QualitySettings::names.size()) - 1;
}

int QualitySettings::GetQualityLevel() {
    return currentLevel;
}

void QualitySettings::SetQualityLevel(int level) {
    level = std::clamp(level, 0, static_cast<int>(names.size()) - 1);
    if (level == currentLevel)
        return;
    // Stored before the event, so listeners calling GetQualityLevel read the new value.
    currentLevel = level;
    Changed().Raise(level);
}

Event<int>& QualitySettings::Changed() {
    static Event<int> changed;
    return changed;
}

} // namespace Runtime
