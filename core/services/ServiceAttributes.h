#pragma once

#include "core/reflection/TypeInfo.h"

#include <string>
#include <vector>

namespace Velmora {

namespace Detail {
[[nodiscard]] std::vector<std::string> FullNames(const std::vector<const TypeInfo*>& types);
} // namespace Detail

// What a service class declares about itself, attached to its registered type (never inherited by
// subclasses). Dependency lists hold full type names; a list built from types stores their full
// names without module, and the start-up resolves them back through the type registry.

// Services that must be installed exactly once and start before this one. An empty list means the
// service requires nothing.
struct RequiredServicesAttribute final : Attribute {
    RequiredServicesAttribute() = default;
    explicit RequiredServicesAttribute(std::vector<std::string> typeNames)
        : RequiredServicesTypeNames(std::move(typeNames)) {}
    explicit RequiredServicesAttribute(const std::vector<const TypeInfo*>& types)
        : RequiredServicesTypeNames(Detail::FullNames(types)) {}
    std::vector<std::string> RequiredServicesTypeNames;
};

// Services that start before this one when they are installed.
struct InitializeAfterServicesAttribute final : Attribute {
    InitializeAfterServicesAttribute() = default;
    explicit InitializeAfterServicesAttribute(std::vector<std::string> typeNames)
        : ServicesTypeNames(std::move(typeNames)) {}
    explicit InitializeAfterServicesAttribute(const std::vector<const TypeInfo*>& types)
        : ServicesTypeNames(Detail::FullNames(types)) {}
    std::vector<std::string> ServicesTypeNames;
};

// Marks a configurable ("facade") service interface: the implementation is the type named in the
// configuration at `TypeKey`, else `DefaultType`.
struct ServiceTypeKeyAttribute final : Attribute {
    ServiceTypeKeyAttribute(std::string typeKey, std::string defaultType)
        : TypeKey(std::move(typeKey)), DefaultType(std::move(defaultType)) {}
    std::string TypeKey;
    std::string DefaultType;
};

// The interface under which a non-configurable service is known.
struct ServiceIdentifyingTypeAttribute final : Attribute {};

// A failure of this service stops the whole start-up when the flag is set.
struct ServiceInitializationConfigurationAttribute final : Attribute {
    ServiceInitializationConfigurationAttribute() = default;
    explicit ServiceInitializationConfigurationAttribute(bool failCore)
        : FailCoreInitializationOnServiceInitializationFail(failCore) {}
    bool FailCoreInitializationOnServiceInitializationFail = false;
};

// Former forms, read only when the current attribute is absent.
struct RequiredModulesAttribute final : Attribute {
    RequiredModulesAttribute() = default;
    explicit RequiredModulesAttribute(std::vector<std::string> typeNames)
        : RequiredModulesTypeNames(std::move(typeNames)) {}
    explicit RequiredModulesAttribute(const std::vector<const TypeInfo*>& types)
        : RequiredModulesTypeNames(Detail::FullNames(types)) {}
    std::vector<std::string> RequiredModulesTypeNames;
};

struct InitializeAfterModulesAttribute final : Attribute {
    InitializeAfterModulesAttribute() = default;
    explicit InitializeAfterModulesAttribute(std::vector<std::string> typeNames)
        : ModulesTypeNames(std::move(typeNames)) {}
    explicit InitializeAfterModulesAttribute(const std::vector<const TypeInfo*>& types)
        : ModulesTypeNames(Detail::FullNames(types)) {}
    std::vector<std::string> ModulesTypeNames;
};

} // namespace Velmora
