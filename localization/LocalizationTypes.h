#pragma once

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Localization {

// The localization module's stored types: the "localization" node with its records and the service.
void RegisterLocalizationTypes(TypeRegistry& types);

} // namespace Velmora::Localization
