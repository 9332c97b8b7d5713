#pragma once

#include "game/actors/ActorController.h"

#include <cstdint>

namespace Game {

// An enemy actor. This first form keeps its reward and whether it was destroyed.
class EnemyController final : public Runtime::Cloneable<EnemyController, ActorController> {
public:
    std::int64_t currencyReward = 10;
};

} // namespace Game
