#pragma once

#include "core/diagnostics/Exceptions.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "data/DataTypes.h"

#include <memory>
#include <string>

namespace DataTesting {

// A registry with the core and data modules, and the error policy set to throw (or only log).
struct DataTypes {
    explicit DataTypes(bool throwExceptions = true) {
        Velmora::RegisterCoreTypes(types);
        Velmora::Data::RegisterDataTypes(types);
        Velmora::Exceptions::Initialize(
            std::make_shared<Velmora::SmartProperty<std::string>>(throwExceptions ? "true" : "false"));
    }
    ~DataTypes() { Velmora::Exceptions::Deinitialize(); }

    Velmora::TypeRegistry types;
};

} // namespace DataTesting
