#pragma once

#include "crosspromo/AdUnit.h"

#include <string>

namespace Velmora::CrossPromo {

// The settings every unit shares.
class AdUnitConfiguration {
public:
    virtual ~AdUnitConfiguration() = default;

    std::string defaultPlacementIdentifier = "default";
    // Creatives of each placement prefetched when a waterfall arrives.
    int adsDownloadedInAdvance = 1;
};

class EmbeddedSquareAdUnitConfiguration : public AdUnitConfiguration {
public:
    EmbeddedSquareAdUnitConfiguration() { adsDownloadedInAdvance = 2; }

    EmbeddedSquareBehaviourOnClick behaviourOnClick = EmbeddedSquareBehaviourOnClick::ShowNextVideo;
};

class BannerAdUnitConfiguration : public AdUnitConfiguration {};
class InterstitialConfiguration : public AdUnitConfiguration {};
class RewardedConfiguration : public AdUnitConfiguration {};

} // namespace Velmora::CrossPromo
