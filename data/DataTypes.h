#pragma once

#include "core/reflection/TypeInfo.h"

#include <memory>
#include <typeinfo>

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Data {

// The data module's types that configuration and stored data may name: the "data" node and its
// records, property records, the cells of the scalar and text value types, providers, formatters
// and containers. Called after the core module's registration.
void RegisterDataTypes(TypeRegistry& types);

namespace Detail {
inline void* UpcastByCppType(void* object, const TypeInfo& from, const std::type_info& to) {
    if (from.CppType() == to)
        return object;
    for (const BaseLink& base : from.Bases())
        if (void* found = UpcastByCppType(base.upcast(object), *base.type, to))
            return found;
    return nullptr;
}
} // namespace Detail

// A created object seen as T (a registered base or interface of its type); null when it is none.
template <typename T> [[nodiscard]] std::shared_ptr<T> InstanceAs(const Instance& instance) {
    if (!instance)
        return nullptr;
    void* object = Detail::UpcastByCppType(instance.object.get(), *instance.type, typeid(T));
    return object != nullptr ? std::shared_ptr<T>(instance.object, static_cast<T*>(object)) : nullptr;
}

} // namespace Velmora::Data
