/*
 * Tells the type registry about the data module's types, so that they can be found by name and
 * matched to their interfaces at run time. It starts with the config and property records, then
 * the property value types, then the formatters and providers, and ends with the service itself.
 * Within these last groups an interface or base is recorded before the types that refer to it.
 */
#include "data/DataTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "core/services/AsyncCoreService.h"
#include "core/services/ServiceAttributes.h"
#include "core/time/DateTime.h"
#include "data/DataService.h"
#include "data/config/DataConfigNode.h"
#include "data/controllers/ISmartPropertyConverter.h"
#include "data/formatters/DictionaryContainerFormatter.h"
#include "data/formatters/StringContainerToDictionaryProviderFormatter.h"
#include "data/properties/PropertyData.h"
#include "data/properties/SmartPropertyTypes.h"
#include "data/providers/PreferencesDataProvider.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Velmora::Data {

void RegisterDataTypes(TypeRegistry& types) {
    RegisterDataConfigTypes(types);
    RegisterPropertyDataTypes(types);
    // The result is not used; the call is made so that the registry knows this map of records by
    // key.
    types.Of<std::map<std::string, std::shared_ptr<PropertyData>>>();
    // The template is instantiated once per value type, so a further type needs a line of its own.
    RegisterSmartPropertyType<bool>(types);
    RegisterSmartPropertyType<std::int32_t>(types);
    RegisterSmartPropertyType<std::int64_t>(types);
    RegisterSmartPropertyType<float>(types);
    RegisterSmartPropertyType<double>(types);
    RegisterSmartPropertyType<std::string>(types);
    RegisterSmartPropertyType<DateTime>(types);

    types.Record<IDictionaryProviderFormatter>("Velmora.Data.IDictionaryProviderFormatter", "CoreData")
        .Interface();
    types.Record<IDictionaryContainerFormatter>("Velmora.Data.IDictionaryContainerFormatter", "CoreData")
        .Interface();
    types.Record<IStringContainerFormatter>("Velmora.Data.IStringContainerFormatter", "CoreData").Interface();
    types.Record<DictionaryProviderFormatter>("Velmora.Data.DictionaryProviderFormatter", "CoreData")
        .Implements<IDictionaryProviderFormatter>();
    // The name comes from the constant in DataConfigNode, so the registration and the
    // configuration cannot drift apart. The string formatter and the preferences provider are tied
    // in the same way.
    types.Record<DictionaryContainerFormatter>(DataConfigNode::DictionaryFormatterTypeName, "CoreData")
        .Base<DictionaryProviderFormatter>()
        .Implements<IDictionaryContainerFormatter>();
    types
        .Record<StringContainerToDictionaryProviderFormatter>(DataConfigNode::StringFormatterTypeName,
                                                              "CoreData")
        .Base<DictionaryProviderFormatter>()
        .Implements<IStringContainerFormatter>();

    types.Record<IDataProvider>("Velmora.Data.IDataProvider", "CoreData").Interface();
    types.Record<DictionaryDataProvider>("Velmora.Data.DictionaryDataProvider", "CoreData")
        .Implements<IDataProvider>();
    types
        .Record<KeysStoringDictionaryDataProvider>("Velmora.Data.KeysStoringDictionaryDataProvider",
                                                   "CoreData")
        .Base<DictionaryDataProvider>();
    types.Record<PreferencesDataProvider>(DataConfigNode::ProviderTypeName, "CoreData")
        .Base<KeysStoringDictionaryDataProvider>();

    // Just the interface is recorded here; this function registers no converter that implements
    // it.
    types.Record<ISmartPropertyConverter>("Velmora.Data.ISmartPropertyConverter", "CoreData").Interface();
    // The required service and the one to start after are given as strings, so the compiler will
    // not notice if either is renamed. The former name lets lookups that include former names
    // still find the service.
    types.Record<DataService>(DataService::TypeName, "CoreData")
        .Base<AsyncCoreService>()
        .Implements<IDataService>()
        .With(RequiredServicesAttribute(std::vector<std::string>{"Velmora.Engine.IBehaviourHostService"}))
        .With(InitializeAfterServicesAttribute(
            std::vector<std::string>{"Velmora.FilteredLoggerConfigurator.ILoggerConfiguratorService"}))
        .FormerlyKnownAs("Velmora.Data.Data");
}

} // namespace Velmora::Data
