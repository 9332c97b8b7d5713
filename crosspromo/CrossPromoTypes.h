#pragma once

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::CrossPromo {

// The cross-promotion types: enumerations, unit settings, the configuration node and the
// contracts that sources, targets and filters implement. Called at start-up after the services'
// registration.
void RegisterCrossPromoTypes(TypeRegistry& types);

} // namespace Velmora::CrossPromo
