#pragma once

namespace Velmora {

class TypeRegistry;

// The service contract, its bases and former names, and the facade service interfaces with their
// configuration keys, default implementations and failure policies. Part of the core module's
// registration.
void RegisterServiceTypes(TypeRegistry& types);

} // namespace Velmora
