#pragma once

namespace Velmora {
class TypeRegistry;
}

namespace Game {

// Registers the game's enumerations and records (save record, level design, player configuration,
// missions) and the cell type of the stored save record. Called after every framework module.
void RegisterGameTypes(Velmora::TypeRegistry& types);

} // namespace Game
