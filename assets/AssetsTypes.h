#pragma once

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Assets {

// The assets module's types: the "CoreAssets" node and its records, the side-file record and the
// service. Called at start-up after the core module's registration.
void RegisterAssetsTypes(TypeRegistry& types);

} // namespace Velmora::Assets
