#pragma once

#include "data/containers/DataContainer.h"

#include <memory>
#include <string_view>

namespace Velmora::Data {

struct DataContainerUtility {
    // A new container, without provider, of the kind the formatter type implies; null for an
    // unknown type (logged) or a type of neither kind.
    [[nodiscard]] static std::shared_ptr<DataContainer>
    CreateDataContainer(std::string_view formatterTypeName, TypeRegistry& types = TypeRegistry::Global());
    // The container of a configuration, set up from its current definition for a profile.
    [[nodiscard]] static std::shared_ptr<DataContainer>
    CreateFromConfiguration(const DataContainerConfiguration& configuration,
                            const std::string& profileIdentifier,
                            TypeRegistry& types = TypeRegistry::Global());
};

} // namespace Velmora::Data
