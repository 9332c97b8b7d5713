#pragma once

#include "data/containers/DataContainer.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Velmora::Data {

struct DataContainerUtility {
    // A new container, without provider, of the kind the formatter type implies; null for an
    // unknown type (logged) or a type of neither kind.
    [[nodiscard]] static std::shared_ptr<DataContainer>
    CreateDataContainer(std::string_view formatterTypeName, TypeRegistry& types = TypeRegistry::Global());
    // A read-only view of the configured container of the key over the given provider, from the
    // node (the configuration document's "data" node when none is given); null (logged) when the
    // key is not configured or no container can be made from its current definition.
    [[nodiscard]] static std::shared_ptr<IReadonlyDataContainer>
    CreateAndSetupDataContainer(std::string_view dataContainerKey, std::shared_ptr<IDataProvider> provider,
                                const DataConfigNode* node = nullptr,
                                TypeRegistry& types = TypeRegistry::Global());
    // The containers of a conflict that still need initializing: per profile the alternative,
    // then the current one.
    [[nodiscard]] static std::vector<std::shared_ptr<DataContainer>>
    SelectUninitializedDataContainers(const DataContainer::ConflictingContainers& conflictingDataContainers);
    // Initializes the containers one after another (empty entries skipped); false at the first
    // failure, true after the last.
    static void InitializeContainersSequentially(std::vector<std::shared_ptr<DataContainer>> containers,
                                                 bool readOnly, std::function<void(bool)> callback);
    static void InitializeContainersSequentially(std::vector<std::shared_ptr<DataContainer>> containers,
                                                 std::function<void(bool)> callback) {
        InitializeContainersSequentially(std::move(containers), false, std::move(callback));
    }
    static void
    InitializeContainersSequentially(std::vector<std::shared_ptr<IReadonlyDataContainer>> containers,
                                     std::function<void(bool)> callback);
    // The container of a configuration, set up from its current definition for a profile.
    [[nodiscard]] static std::shared_ptr<DataContainer>
    CreateFromConfiguration(const DataContainerConfiguration& configuration,
                            const std::string& profileIdentifier,
                            TypeRegistry& types = TypeRegistry::Global());
};

} // namespace Velmora::Data
