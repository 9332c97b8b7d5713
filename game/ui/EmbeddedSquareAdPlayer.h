#pragma once

#include "crosspromo/player/EmbeddedSquareAdPlayer.h"

namespace Game::UI {

// The menu hosts the cross-promotion square's player; the player itself is the service's.
using EmbeddedSquareAdPlayer = Velmora::CrossPromo::EmbeddedSquareAdPlayer;

} // namespace Game::UI
