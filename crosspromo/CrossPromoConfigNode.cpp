/*
 * Picks an ad unit's settings record; the pointer leads into the node itself, so it is valid only
 * as long as the node.
 */
#include "crosspromo/CrossPromoConfigNode.h"

namespace Velmora::CrossPromo {

const AdUnitConfiguration* CrossPromoConfigNode::ConfigurationOf(AdUnit unit) const {
    switch (unit) {
    case AdUnit::EmbeddedSquare: return &embeddedSquareConfiguration;
    case AdUnit::Banner: return &bannerConfiguration;
    case AdUnit::Interstitial: return &interstitialConfiguration;
    case AdUnit::Rewarded: return &rewardedConfiguration;
    }
    return nullptr;
}

} // namespace Velmora::CrossPromo
