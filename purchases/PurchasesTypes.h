#pragma once

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::InAppPurchases {

// The purchase enumerations, catalogue records and configuration nodes. Called at start-up after
// the services' registration.
void RegisterPurchasesTypes(TypeRegistry& types);

} // namespace Velmora::InAppPurchases
