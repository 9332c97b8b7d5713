#pragma once

#include "core/diagnostics/Exceptions.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "data/DataTypes.h"
#include "game/GameTypes.h"

#include <memory>
#include <string>

namespace GameTesting {

// A registry with the core, data and game types, and the error policy set to throw (or only log).
struct GameTypes {
    explicit GameTypes(bool throwExceptions = true) {
        Velmora::RegisterCoreTypes(types);
        Velmora::Data::RegisterDataTypes(types);
        Game::RegisterGameTypes(types);
        Velmora::Exceptions::Initialize(
            std::make_shared<Velmora::SmartProperty<std::string>>(throwExceptions ? "true" : "false"));
    }
    ~GameTypes() { Velmora::Exceptions::Deinitialize(); }

    Velmora::TypeRegistry types;
};

} // namespace GameTesting
