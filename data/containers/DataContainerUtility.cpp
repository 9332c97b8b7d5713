/*
 * Builds data containers from configuration and initializes lists of them in order. The formatter
 * type named by a configuration's current definition decides the concrete container class:
 * CreateDataContainer looks the name up in the type registry and walks its bases, and both
 * configuration-based factories go through it before they set the key and the provider. Neither
 * factory calls Initialize itself; that is a separate, callback-driven step, in which the two
 * InitializeContainersSequentially overloads share one template. The functions keep no state of
 * their own between calls.
 */
#include "data/containers/DataContainerUtility.h"

#include "data/containers/DictionaryDataContainer.h"
#include "data/containers/StringSerializedDataContainer.h"

#include "core/Core.h"

#include <utility>

namespace Velmora::Data {

namespace {
// Depth-first search over the registered base links, so an interface inherited through several
// levels is found as well as a direct one. It sees what the registry records, not the C++
// hierarchy itself.
bool Implements(const TypeInfo& type, const std::type_info& wanted) {
    if (type.CppType() == wanted)
        return true;
    for (const BaseLink& base : type.Bases())
        if (Implements(*base.type, wanted))
            return true;
    return false;
}

// One container after another, each from the callback of the one before.
template <typename C, typename Start>
void InitializeFrom(std::shared_ptr<std::vector<std::shared_ptr<C>>> containers, std::size_t position,
                    Start start, std::function<void(bool)> callback) {
    // Empty entries are passed over before the end test, so a list that is empty or holds nothing
    // but null pointers counts as success. With [null, A, null, B], position 0 moves to 1 and
    // starts A; its success continues at 2, moves to 3 and starts B; then 4 equals the size and
    // the callback gets true.
    while (position < containers->size() && !(*containers)[position])
        ++position;
    if (position == containers->size()) {
        if (callback)
            callback(true);
        return;
    }
    // The callback may run after this function has returned, so it holds the list by shared
    // pointer, which also keeps the containers alive, and copies the rest. The next container
    // starts from inside it, so callbacks that run at once nest one level deeper per container.
    start(*(*containers)[position], [containers, position, start, callback](bool success) {
        if (!success) {
            if (callback)
                callback(false);
            return;
        }
        InitializeFrom(containers, position + 1, start, callback);
    });
}
} // namespace

std::shared_ptr<IReadonlyDataContainer>
DataContainerUtility::CreateAndSetupDataContainer(std::string_view dataContainerKey,
                                                  std::shared_ptr<IDataProvider> provider,
                                                  const DataConfigNode* node, TypeRegistry& types) {
    // Owns the node read from the configuration document. The raw pointer below borrows from it,
    // so it must stay at function scope until the definition has been used.
    std::shared_ptr<DataConfigNode> documentNode;
    if (node == nullptr && Core::Config())
        node = (documentNode =
                    Core::Config()->GetDeserializedPropertyTree<DataConfigNode>(DataConfigNode::ConfigKey))
                   .get();
    const DataContainerConfiguration* configuration = nullptr;
    for (const DataContainerConfiguration* each : DataConfigNodeExtensions::GetAllDataContainers(node))
        if (each->key == dataContainerKey) {
            // The first configuration with the key wins; later duplicates are ignored.
            configuration = each;
            break;
        }
    if (configuration == nullptr) {
        Log::ErrorFormat("Data Container Config with key '{0}' not found.", dataContainerKey);
        return nullptr;
    }
    const DataContainerDefinition* definition = configuration->CurrentDataContainerDefinition();
    // A missing definition is turned into a null container, so one test covers both failures. Past
    // that test the definition is known to be non-null, which the SetupProvider call relies on.
    auto container =
        definition != nullptr ? CreateDataContainer(definition->formatterTypeName, types) : nullptr;
    if (!container) {
        Log::Error("Could not create data container from provided config.");
        return nullptr;
    }
    container->Key = configuration->key;
    container->SetupProvider(std::move(provider), definition->formatterTypeName,
                             definition->serializationFormat);
    return container;
}

std::vector<std::shared_ptr<DataContainer>> DataContainerUtility::SelectUninitializedDataContainers(
    const DataContainer::ConflictingContainers& conflictingDataContainers) {
    std::vector<std::shared_ptr<DataContainer>> containers;
    for (const auto& [profile, pair] : conflictingDataContainers)
        for (const auto& container : {pair.AlternativeDataContainer, pair.CurrentDataContainer})
            if (container && !container->IsInitialized())
                containers.push_back(container);
    return containers;
}

void DataContainerUtility::InitializeContainersSequentially(
    std::vector<std::shared_ptr<DataContainer>> containers, bool readOnly,
    std::function<void(bool)> callback) {
    // The list moves into shared storage because it has to outlive this call while callbacks are
    // pending. The small lambda hides the one difference between the overloads: a DataContainer
    // takes the read-only flag, an IReadonlyDataContainer does not.
    InitializeFrom(
        std::make_shared<std::vector<std::shared_ptr<DataContainer>>>(std::move(containers)), 0,
        [readOnly](DataContainer& container, std::function<void(bool)> done) {
            container.Initialize(readOnly, std::move(done));
        },
        std::move(callback));
}

void DataContainerUtility::InitializeContainersSequentially(
    std::vector<std::shared_ptr<IReadonlyDataContainer>> containers, std::function<void(bool)> callback) {
    InitializeFrom(
        std::make_shared<std::vector<std::shared_ptr<IReadonlyDataContainer>>>(std::move(containers)), 0,
        [](IReadonlyDataContainer& container, std::function<void(bool)> done) {
            container.Initialize(std::move(done));
        },
        std::move(callback));
}

std::shared_ptr<DataContainer> DataContainerUtility::CreateDataContainer(std::string_view formatterTypeName,
                                                                         TypeRegistry& types) {
    const TypeInfo* type = types.GetType(formatterTypeName);
    if (type == nullptr) {
        Log::Error("Invalid formatter type.");
        return nullptr;
    }
    // The string interface is tested first, so a formatter type that implements both interfaces
    // gets a StringSerializedDataContainer.
    if (Implements(*type, typeid(IStringContainerFormatter)))
        return std::make_shared<StringSerializedDataContainer>(types);
    if (Implements(*type, typeid(IDictionaryContainerFormatter)))
        return std::make_shared<DictionaryDataContainer>(types);
    // The type is known but fits neither kind. Nothing is logged here; both callers in this class
    // log the null result.
    return nullptr;
}

std::shared_ptr<DataContainer>
DataContainerUtility::CreateFromConfiguration(const DataContainerConfiguration& configuration,
                                              const std::string& profileIdentifier, TypeRegistry& types) {
    const DataContainerDefinition* definition = configuration.CurrentDataContainerDefinition();
    // A configuration without a current definition gives null without a log entry, unlike a
    // definition from which no container can be made.
    if (definition == nullptr)
        return nullptr;
    auto container = CreateDataContainer(definition->formatterTypeName, types);
    if (!container) {
        Log::Error("Could not create data container from provided config.");
        return nullptr;
    }
    container->Key = configuration.key;
    container->SerializeOnThread = configuration.serializeOnThread;
    // This SetupProvider overload gets the data identifier, the profile and the definition,
    // whereas CreateAndSetupDataContainer hands over a finished provider.
    container->SetupProvider(configuration.uniqueDataIdentifier, profileIdentifier, definition);
    return container;
}

} // namespace Velmora::Data
