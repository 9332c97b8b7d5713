#include "data/containers/DataContainerUtility.h"

#include "data/containers/DictionaryDataContainer.h"
#include "data/containers/StringSerializedDataContainer.h"

namespace Velmora::Data {

namespace {
bool Implements(const TypeInfo& type, const std::type_info& wanted) {
    if (type.CppType() == wanted)
        return true;
    for (const BaseLink& base : type.Bases())
        if (Implements(*base.type, wanted))
            return true;
    return false;
}
} // namespace

std::shared_ptr<DataContainer> DataContainerUtility::CreateDataContainer(std::string_view formatterTypeName,
                                                                         TypeRegistry& types) {
    const TypeInfo* type = types.GetType(formatterTypeName);
    if (type == nullptr) {
        Log::Error("Invalid formatter type.");
        return nullptr;
    }
    if (Implements(*type, typeid(IStringContainerFormatter)))
        return std::make_shared<StringSerializedDataContainer>(types);
    if (Implements(*type, typeid(IDictionaryContainerFormatter)))
        return std::make_shared<DictionaryDataContainer>(types);
    return nullptr;
}

std::shared_ptr<DataContainer>
DataContainerUtility::CreateFromConfiguration(const DataContainerConfiguration& configuration,
                                              const std::string& profileIdentifier, TypeRegistry& types) {
    const DataContainerDefinition* definition = configuration.CurrentDataContainerDefinition();
    if (definition == nullptr)
        return nullptr;
    auto container = CreateDataContainer(definition->formatterTypeName, types);
    if (!container) {
        Log::Error("Could not create data container from provided config.");
        return nullptr;
    }
    container->Key = configuration.key;
    container->SerializeOnThread = configuration.serializeOnThread;
    container->SetupProvider(configuration.uniqueDataIdentifier, profileIdentifier, definition);
    return container;
}

} // namespace Velmora::Data
