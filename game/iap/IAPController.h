#pragma once

#include "runtime/objects/Component.h"

namespace Game::IAP {

// The game's door to the purchase service. Added to the game controller's object once the game
// is ready; this first form sells nothing.
class IAPController final : public Runtime::Cloneable<IAPController> {};

} // namespace Game::IAP
