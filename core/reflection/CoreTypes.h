#pragma once

namespace Velmora {

class TypeRegistry;

// The core module's types that data and configuration may name. Called first at start-up.
void RegisterCoreTypes(TypeRegistry& types);

} // namespace Velmora
