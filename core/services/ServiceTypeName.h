#pragma once

#include <string>
#include <typeinfo>

namespace Velmora {

class ICoreServiceBase;
class TypeRegistry;

// The full type name a service's messages show: its registered name, else the C++ name with "."
// between scopes.
[[nodiscard]] std::string ServiceTypeName(const std::type_info& type);
[[nodiscard]] std::string ServiceTypeName(const ICoreServiceBase& service);

} // namespace Velmora
