/*
 * Turns a C++ type into the dotted name that messages show, preferring a non-empty name from the
 * global registry and otherwise using the demangled compiler name.
 */
#include "core/services/ServiceTypeName.h"

#include "core/reflection/TypeRegistry.h"
#include "core/services/ICoreServiceBase.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Velmora {

std::string ServiceTypeName(const std::type_info& type) {
    if (const TypeInfo* registered = TypeRegistry::Global().Find(std::type_index(type)))
        if (!registered->FullName().empty())
            return registered->FullName();
    int status = 0;
    // The demangler hands back malloc'd memory, so the deleter is free; a failed call yields null
    // and leaves the raw type name as the result.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1))
        name.replace(at, 2, ".");
    return name;
}

std::string ServiceTypeName(const ICoreServiceBase& service) {
    return ServiceTypeName(typeid(service));
}

} // namespace Velmora
