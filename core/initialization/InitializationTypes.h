#pragma once

namespace Velmora {

class TypeRegistry;

// The configuration document's class, the start-up's nodes and the remote-configuration
// handlers. Part of the core module's registration.
void RegisterInitializationTypes(TypeRegistry& types);

} // namespace Velmora
