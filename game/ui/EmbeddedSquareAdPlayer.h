#pragma once

#include "crosspromo/player/EmbeddedSquareAdPlayer.h"

namespace Game::UI {

// The menu hosts the cross-promotion square's player; the player itself is the service's.
class EmbeddedSquareAdPlayer final
    : public Runtime::Cloneable<EmbeddedSquareAdPlayer, Velmora::CrossPromo::EmbeddedSquareAdPlayer> {
public:
    using Cloneable::Cloneable;
};

} // namespace Game::UI
