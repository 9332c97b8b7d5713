/*
 * Turns each haptic into a log line and an entry in one process-wide list, which grows with every
 * Play() until ClearRecorded() empties it.
 */
#include "runtime/fx/Haptics.h"

#include <string_view>
#include <vector>

#include "runtime/base/Log.h"

namespace Runtime {

namespace {

std::vector<HapticType>& Played() {
    static std::vector<HapticType> played;
    return played;
}

// The log line of a haptic, whole (a haptic may come with every shot).
std::string_view Message(HapticType type) {
    switch (type) {
    case HapticType::Selection:
        return "Haptics: Selection";
    case HapticType::Success:
        return "Haptics: Success";
    case HapticType::Warning:
        return "Haptics: Warning";
    case HapticType::Failure:
        return "Haptics: Failure";
    case HapticType::LightImpact:
        return "Haptics: LightImpact";
    case HapticType::MediumImpact:
        return "Haptics: MediumImpact";
    case HapticType::HeavyImpact:
        return "Haptics: HeavyImpact";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Haptics: Unknown";
}

} // namespace

void Haptics::Play(HapticType type) {
    Played().push_back(type);
    WriteLog(LogLevel::Info, Message(type));
}

// The span looks straight into the list, so a later Play() may move the storage from under it;
// copy what must outlast that.
std::span<const HapticType> Haptics::Recorded() {
    return Played();
}

void Haptics::ClearRecorded() {
    Played().clear();
}

} // namespace Runtime
