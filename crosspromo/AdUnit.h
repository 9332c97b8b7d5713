#pragma once

#include <cstdint>

namespace Velmora::CrossPromo {

enum class AdUnit : std::int32_t {
    EmbeddedSquare = 0,
    Banner = 1,
    Interstitial = 2,
    Rewarded = 3,
};

// Runs inside the authoring tools only; carried by the configuration, read by nothing here.
enum class EditorEventBehaviour : std::int32_t {
    SendSuccessEvents = 0,
    SendFailedEvents = 1,
};

enum class EmbeddedSquareBehaviourOnClick : std::int32_t {
    DoNothing = 0,
    ShowNextVideo = 1,
    Hide = 2,
};

// The enumeration's own name of a unit ("Banner"), or "" for a value outside it.
[[nodiscard]] const char* AdUnitName(AdUnit unit);
[[nodiscard]] bool IsKnownAdUnit(AdUnit unit);

} // namespace Velmora::CrossPromo
