/*
 * Registers the core module's types under their stored names, then has the service, configuration,
 * initialization and host registrations add theirs to the same registry. Stored data refers to
 * types by these strings, so a changed string needs a former name for older data to be found.
 */
#include "core/reflection/CoreTypes.h"

#include "core/config/ConfigTypes.h"
#include "core/host/HostTypes.h"
#include "core/initialization/InitializationTypes.h"
#include "core/json/ICustomJsonSerialization.h"
#include "core/json/IGenericDataProvider.h"
#include "core/reflection/TypeRegistry.h"
#include "core/services/ServiceTypes.h"
#include "core/tree/PropertyTree.h"
#include "core/values/SmartProperty.h"

namespace Velmora {

void RegisterCoreTypes(TypeRegistry& types) {
    // Registered under the platform module instead of "Core", because the module is part of the
    // stored name.
    types
        .Record<IDeserializationCallback>("System.Runtime.Serialization.IDeserializationCallback",
                                          std::string(TypeRegistry::PlatformModule))
        .Interface();
    types
        .Record<Serialization::Json::ICustomJsonSerialization>(
            "Velmora.Serialization.Json.ICustomJsonSerialization", "Core")
        .Interface();
    types
        .Record<Serialization::Json::IGenericDataProvider>("Velmora.Serialization.Json.IGenericDataProvider",
                                                           "Core")
        .Interface();
    types.Record<PropertyTree>("Velmora.PropertyTree", "Core");
    types.Record<ISmartProperty>("Velmora.ISmartProperty", "Core").Interface();
    // The 1 after the backtick is the number of generic arguments, which keeps this definition
    // apart from the plain ISmartProperty above.
    types.GenericDefinition("Velmora.ISmartProperty`1", "Core");
    types.GenericDefinition("Velmora.SmartProperty`1", "Core");
    RegisterServiceTypes(types);
    RegisterConfigTypes(types);
    RegisterInitializationTypes(types);
    RegisterHostTypes(types);
}

} // namespace Velmora
