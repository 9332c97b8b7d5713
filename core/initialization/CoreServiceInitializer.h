#pragma once

#include "core/initialization/CoreProperty.h"
#include "core/reflection/TypeRegistry.h"
#include "core/services/ICoreServiceBase.h"
#include "core/services/ServiceAttributes.h"
#include "core/tree/PropertyTree.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::Initialization {

// A dependency named by a service: the name as declared and the type it resolves to (null when
// no registered type has that name).
struct ServiceDependency {
    std::string name;
    const TypeInfo* type = nullptr;
};

// Handles one service for the start-up: which class implements it, under which interface it is
// known, what it depends on and whether its failure stops the start; creates, publishes, starts
// and stops its instance. Lives for one start of the framework.
class CoreServiceInitializer {
public:
    explicit CoreServiceInitializer(const TypeRegistry& types) : types_(types) {}
    virtual ~CoreServiceInitializer() = default;
    CoreServiceInitializer(const CoreServiceInitializer&) = delete;
    CoreServiceInitializer& operator=(const CoreServiceInitializer&) = delete;

    [[nodiscard]] virtual const TypeInfo* ServiceType() const = 0;
    [[nodiscard]] virtual const TypeInfo* ServiceIdentifyingType() const = 0;
    // Resolves the types and the dependency lists.
    virtual void Initialize() {}
    void CreateServiceInstance();
    void InitializeService(std::function<void(bool)> callback);
    void DeinitializeService(std::function<void()> callback);
    void ClearServiceInstance();

    [[nodiscard]] bool CanCreateInstance() const { return ServiceType() != nullptr; }
    [[nodiscard]] const ServiceInitializationConfigurationAttribute*
    ServiceInitializationConfiguration() const;
    [[nodiscard]] bool FailCoreInitializationOnServiceInitializationFail() const;
    [[nodiscard]] std::string ToString() const;
    // Whether a dependency on `type` is satisfied by this service.
    [[nodiscard]] bool IsMatchingDependency(const TypeInfo& type) const;

    [[nodiscard]] ICoreService* Service() const { return service_; }
    [[nodiscard]] const Instance& ServiceInstance() const { return instance_; }
    [[nodiscard]] IAsyncCoreService* AsyncService() const { return asyncService_; }
    [[nodiscard]] bool IsServiceInitialized() const { return isServiceInitialized_; }

    const CoreProperty* CorePropertyInfo = nullptr;
    std::optional<std::vector<ServiceDependency>> RequiredServices;
    std::optional<std::vector<ServiceDependency>> InitializeAfterServices;

protected:
    [[nodiscard]] virtual const char* InitializerName() const = 0;
    void InitializeRequiredServicesTypesList();

    const TypeRegistry& types_;

private:
    std::function<void(bool)> initializeCallback_;
    std::function<void()> deinitializeCallback_;
    Instance instance_;
    ICoreService* service_ = nullptr;
    IAsyncCoreService* asyncService_ = nullptr;
    bool isServiceInitialized_ = false;
    std::vector<ScopedConnection> connections_;
};

// A configurable ("facade") service: the implementation is named in the configuration at the
// interface's ServiceTypeKeyAttribute path, else its default.
class TypeConfigurableCoreServiceInitializer final : public CoreServiceInitializer {
public:
    TypeConfigurableCoreServiceInitializer(const TypeRegistry& types, const TypeInfo* serviceIdentifyingType,
                                           PropertyTree* config);
    [[nodiscard]] const TypeInfo* ServiceType() const override { return serviceType_; }
    [[nodiscard]] const TypeInfo* ServiceIdentifyingType() const override { return serviceIdentifyingType_; }
    void Initialize() override;

protected:
    [[nodiscard]] const char* InitializerName() const override {
        return "Velmora.Initialization.TypeConfigurableCoreServiceInitializer";
    }

private:
    const TypeInfo* serviceType_ = nullptr;
    const TypeInfo* serviceIdentifyingType_;
    PropertyTree* config_;
};

// Any other concrete service class, known under its first interface that carries
// ServiceIdentifyingTypeAttribute, else under its class.
class TypeCoreServiceInitializer final : public CoreServiceInitializer {
public:
    TypeCoreServiceInitializer(const TypeRegistry& types, const TypeInfo* serviceType);
    [[nodiscard]] const TypeInfo* ServiceType() const override { return serviceType_; }
    [[nodiscard]] const TypeInfo* ServiceIdentifyingType() const override { return serviceIdentifyingType_; }

protected:
    [[nodiscard]] const char* InitializerName() const override {
        return "Velmora.Initialization.TypeCoreServiceInitializer";
    }

private:
    const TypeInfo* serviceType_;
    const TypeInfo* serviceIdentifyingType_;
};

} // namespace Velmora::Initialization
