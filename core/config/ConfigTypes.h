#pragma once

namespace Velmora {

class TypeRegistry;

// The configuration document's node bases, the diagnostics node and the generated expected
// digest. Part of the core module's registration.
void RegisterConfigTypes(TypeRegistry& types);

} // namespace Velmora
