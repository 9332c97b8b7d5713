/*
 * Describes the configuration node bases, their update interfaces, the diagnostics node and the
 * digest type to the registry the caller passes in. Entries pair a C++ type with a fixed text
 * name, then chain on whatever base, interfaces, fields or attributes it has.
 */
#include "core/config/ConfigTypes.h"

#include "core/config/ConfigHash.h"
#include "core/config/ConfigNode.h"
#include "core/config/ConfigTools.h"
#include "core/config/SerializedConfigNode.h"
#include "core/reflection/ObsoleteAttribute.h"
#include "core/reflection/TypeRegistry.h"

namespace Velmora {

void RegisterConfigTypes(TypeRegistry& types) {
    using namespace Config;
    types.Record<IExternalUpdateController>("Velmora.IExternalUpdateController", "Core").Interface();
    types.Record<IExternalUpdateNotifier>("Velmora.IExternalUpdateNotifier", "Core").Interface();
    types.Record<IPropertyTreeUpdateWatcher>("Velmora.IPropertyTreeUpdateWatcher", "Core").Interface();
    types.Record<IContainerUpdateWatcher>("Velmora.IContainerUpdateWatcher", "Core")
        .Interface()
        .With(ObsoleteAttribute{});
    types.Record<ConfigNode>("Velmora.ConfigNode", "CoreEngine")
        .Abstract()
        .Implements<IExternalUpdateController>()
        .Implements<IExternalUpdateNotifier>()
        .Field("useThisConfig", &ConfigNode::useThisConfig)
        .Field("isUpToDateWithConfig", &ConfigNode::isUpToDateWithConfig);
    // Only the JSON text is registered as a field. The dirty flag and the parsed tree are not, so
    // UpdateIfDirty has to bring the text up to date before the fields are read.
    types.Record<SerializedConfigNode>("Velmora.SerializedConfigNode", "CoreEngine")
        .Abstract()
        .Base<ConfigNode>()
        .Implements<Serialization::Json::IGenericDataProvider>()
        .Field("serializedGenericData", &SerializedConfigNode::serializedGenericData);
    types.Record<JsonConfigNode>("Velmora.JsonConfigNode", "Core")
        .Abstract()
        .Implements<IExternalUpdateController>()
        .Implements<IExternalUpdateNotifier>();
    // The field name equals Exceptions::throwExceptionsPropertyPath, under which the switch is
    // looked up, so the two must change together.
    types.Record<DiagnosticsConfig>("Velmora.DiagnosticsConfig", "Core")
        .Base<ConfigNode>()
        .Field("throwExceptions", &DiagnosticsConfig::throwExceptions);
    types.Record<ConfigHash>("Velmora.Data.Config.ConfigHash", "Core")
        .With(ConfigHashValueAttribute(ConfigHash::HashValue));
}

} // namespace Velmora
