#pragma once

namespace Velmora {

class TypeRegistry;

// The behaviour host, the logger configuration, activity, input and application metadata services
// and the node classes they read. Part of the core module's registration.
void RegisterHostTypes(TypeRegistry& types);

} // namespace Velmora
