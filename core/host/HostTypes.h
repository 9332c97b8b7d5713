#pragma once

namespace Velmora {

class TypeRegistry;

// The behaviour host, the logger configuration, activity, input and application metadata services,
// the node classes they read, and the build information node. Part of the core module's registration.
void RegisterHostTypes(TypeRegistry& types);

} // namespace Velmora
