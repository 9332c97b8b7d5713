#pragma once

#include "core/values/SmartProperty.h"

#include <memory>

namespace Velmora::Data {

// Brings a stored value one format version up: converter i turns a value of version i into one of
// version i + 1. Named by full type name in a property definition and created without arguments.
class ISmartPropertyConverter {
public:
    virtual ~ISmartPropertyConverter() = default;
    [[nodiscard]] virtual std::shared_ptr<ISmartProperty>
    ConvertSmartProperty(std::shared_ptr<ISmartProperty> property) = 0;
};

} // namespace Velmora::Data
