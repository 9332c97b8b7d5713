#include "runtime/fx/Haptics.h"

#include <string>
#include <vector>

#include "runtime/base/Log.h"

namespace Runtime {

namespace {

std::vector<HapticType>& Played() {
    static std::vector<HapticType> played;
    return played;
}

const char* Name(HapticType type) {
    switch (type) {
    case HapticType::Selection:
        return "Selection";
    case HapticType::Success:
        return "Success";
    case HapticType::Warning:
        return "Warning";
    case HapticType::Failure:
        return "Failure";
    case HapticType::LightImpact:
        return "LightImpact";
    case HapticType::MediumImpact:
        return "MediumImpact";
    case HapticType::HeavyImpact:
        return "HeavyImpact";
    }
    return "Unknown";
}

} // namespace

void Haptics::Play(HapticType type) {
    Played().push_back(type);
    WriteLog(LogLevel::Info, std::string("Haptics: ") + Name(type));
}

std::span<const HapticType> Haptics::Recorded() {
    return Played();
}

void Haptics::ClearRecorded() {
    Played().clear();
}

} // namespace Runtime
