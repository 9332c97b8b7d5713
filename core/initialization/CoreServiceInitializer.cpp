/*
 * Carries one service from type names to a running instance. The types and dependency lists are
 * resolved first; CreateServiceInstance then builds the object, hooks up its events and publishes
 * it, and after that InitializeService can start it. A plain service answers the callback within
 * the call, while an asynchronous one answers from its events through a stored callback. Both
 * kinds of initializer share this path and differ in how they pick the class: one reads its name
 * from the configuration or a default, the other is handed it.
 */
#include "core/initialization/CoreServiceInitializer.h"

#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"
#include "core/reflection/ObsoleteAttribute.h"
#include "core/text/Format.h"

#include <utility>

namespace Velmora::Initialization {
namespace {

// Keeps what follows the last dot, so "Velmora.Config.Config" becomes "Config". A name without a
// dot stays whole and a null type gives an empty string.
std::string ShortName(const TypeInfo* type) {
    if (type == nullptr)
        return {};
    const std::string& name = type->FullName();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

// Keeps the declared order. A name that does not resolve stays in the list with a null type, so
// users of the list must check the type but can still report the name.
std::vector<ServiceDependency> Resolve(const TypeRegistry& types, const std::vector<std::string>& names) {
    std::vector<ServiceDependency> dependencies;
    for (const std::string& name : names) {
        const TypeInfo* type = types.GetTypeIncludingFormerNames(name);
        if (type == nullptr)
            Log::ErrorFormat("Service dependency '{0}' names no known type.", name);
        dependencies.push_back({name, type});
    }
    return dependencies;
}

// The first interface, walking the bases in their order, that carries the attribute.
const TypeInfo* IdentifyingInterface(const TypeInfo& type) {
    // The search goes depth first and does not test the starting type itself. With bases A and C,
    // where C and A's own base B carry the attribute but A does not, B is returned before C is
    // looked at.
    for (const BaseLink& base : type.Bases()) {
        if (base.type->IsInterface() && base.type->Has<ServiceIdentifyingTypeAttribute>())
            return base.type;
        if (const TypeInfo* inherited = IdentifyingInterface(*base.type))
            return inherited;
    }
    return nullptr;
}

} // namespace

void CoreServiceInitializer::InitializeRequiredServicesTypesList() {
    const TypeInfo* type = ServiceType();
    if (type == nullptr)
        return;
    // With neither attribute present the list stays unset, which is distinct from a declared but
    // empty list. The Services attribute wins over the Modules one; the two are not merged, here
    // or for the order list below.
    if (const auto* required = type->Get<RequiredServicesAttribute>())
        RequiredServices = Resolve(types_, required->RequiredServicesTypeNames);
    else if (const auto* modules = type->Get<RequiredModulesAttribute>())
        RequiredServices = Resolve(types_, modules->RequiredModulesTypeNames);
    if (const auto* after = type->Get<InitializeAfterServicesAttribute>())
        InitializeAfterServices = Resolve(types_, after->ServicesTypeNames);
    else if (const auto* modules = type->Get<InitializeAfterModulesAttribute>())
        InitializeAfterServices = Resolve(types_, modules->ModulesTypeNames);
}

const ServiceInitializationConfigurationAttribute*
CoreServiceInitializer::ServiceInitializationConfiguration() const {
    // The identifying interface has precedence over the class, so an attribute on the class has no
    // effect when the interface carries its own.
    if (const TypeInfo* identifying = ServiceIdentifyingType())
        if (const auto* own = identifying->Get<ServiceInitializationConfigurationAttribute>())
            return own;
    const TypeInfo* type = ServiceType();
    return type != nullptr ? type->Get<ServiceInitializationConfigurationAttribute>() : nullptr;
}

bool CoreServiceInitializer::FailCoreInitializationOnServiceInitializationFail() const {
    const auto* configuration = ServiceInitializationConfiguration();
    return configuration != nullptr && configuration->FailCoreInitializationOnServiceInitializationFail;
}

std::string CoreServiceInitializer::ToString() const {
    return (ServiceType() != nullptr ? ServiceType()->FullName() : std::string()) + " - " + InitializerName();
}

bool CoreServiceInitializer::IsMatchingDependency(const TypeInfo& type) const {
    const TypeInfo* identifying = ServiceIdentifyingType();
    // Types are compared by address. An ordinary base interface of the service does not match;
    // just the obsolete ones get the wider test below.
    if (&type == ServiceType() || &type == identifying)
        return true;
    // A former alias interface matches along its inheritance, in either direction.
    return identifying != nullptr && type.Has<ObsoleteAttribute>() &&
           (TypeRegistry::InheritsOrImplements(type, *identifying) ||
            TypeRegistry::InheritsOrImplements(*identifying, type));
}

void CoreServiceInitializer::CreateServiceInstance() {
    if (instance_ || ServiceType() == nullptr)
        return;
    Instance created = types_.CreateInstance(ServiceType());
    const TypeInfo* identifying = ServiceIdentifyingType();
    const TypeInfo* serviceInterface = types_.Find<ICoreService>();
    // The object must implement the identifying type as well as ICoreService. Upcast returns the
    // address of the ICoreService part, which can differ from the object's own address; the
    // static_cast from void* further down is valid because of that.
    void* service = created && identifying != nullptr && serviceInterface != nullptr &&
                            TypeRegistry::InheritsOrImplements(*created.type, *identifying)
                        ? TypeRegistry::Upcast(created.object.get(), *created.type, *serviceInterface)
                        : nullptr;
    // Nothing has been stored yet, so a rejected object is not published and leaves service_ null,
    // which makes InitializeService answer false.
    if (service == nullptr) {
        Exceptions::Throw(CoreException(Format(
            "'{0}' is not an implementation of '{1}'. Invalid 'Services Facade "
            "Config'.",
            ServiceType()->FullName(), identifying != nullptr ? identifying->FullName() : std::string())));
        return;
    }
    instance_ = std::move(created);
    service_ = static_cast<ICoreService*>(service);
    asyncService_ = dynamic_cast<IAsyncCoreService*>(service_);
    if (asyncService_ != nullptr) {
        // Each handler empties the stored callback before calling it, so a repeated event does not
        // answer twice and the callback may itself store a new one.
        connections_.emplace_back(asyncService_->InitializationSucceeded().Add([this] {
            isServiceInitialized_ = true;
            if (auto callback = std::exchange(initializeCallback_, {}))
                callback(true);
        }));
        connections_.emplace_back(asyncService_->InitializationFailed().Add([this] {
            isServiceInitialized_ = false;
            if (auto callback = std::exchange(initializeCallback_, {}))
                callback(false);
        }));
        connections_.emplace_back(asyncService_->Deinitialized().Add([this] {
            isServiceInitialized_ = false;
            if (auto callback = std::exchange(deinitializeCallback_, {}))
                callback();
        }));
    }
    // CorePropertyInfo has to be assigned before this call, otherwise the instance is created but
    // appears in no property.
    if (CorePropertyInfo != nullptr)
        CorePropertyInfo->set(instance_);
}

void CoreServiceInitializer::InitializeService(std::function<void(bool)> callback) {
    if (isServiceInitialized_) {
        callback(true);
        return;
    }
    if (asyncService_ != nullptr) {
        // Stored before Initialize() because the service may raise its success or failure event
        // inside that call.
        initializeCallback_ = std::move(callback);
        Log::InfoFormat("Will initialize service asynchronously: {0}", ShortName(ServiceIdentifyingType()));
        asyncService_->Initialize();
        return;
    }
    if (service_ == nullptr) {
        callback(false);
        return;
    }
    if (ServiceType()->FullName().find("EditorLoggerConfiguratorService") == std::string::npos)
        Log::InfoFormat("Will initialize service synchronously: {0}", ShortName(ServiceIdentifyingType()));
    service_->Initialize();
    // For a plain service the outcome is its own IsInitialized() after the call, since
    // Initialize() hands back no result here.
    isServiceInitialized_ = service_->IsInitialized();
    callback(isServiceInitialized_);
}

void CoreServiceInitializer::DeinitializeService(std::function<void()> callback) {
    // An asynchronous service counts as started until its Deinitialized event arrives. Without an
    // instance the callback still runs at once, so a caller that stops services one by one can
    // move on.
    if (asyncService_ != nullptr) {
        deinitializeCallback_ = std::move(callback);
        asyncService_->Deinitialize();
        return;
    }
    if (service_ != nullptr)
        service_->Deinitialize();
    isServiceInitialized_ = false;
    callback();
}

void CoreServiceInitializer::ClearServiceInstance() {
    // The connections go first, while this object still holds the instance whose events they
    // belong to.
    connections_.clear();
    instance_ = {};
    service_ = nullptr;
    asyncService_ = nullptr;
    if (CorePropertyInfo != nullptr)
        CorePropertyInfo->set(Instance{});
}

// --- the two kinds ------------------------------------------------------------------------------

TypeConfigurableCoreServiceInitializer::TypeConfigurableCoreServiceInitializer(
    const TypeRegistry& types, const TypeInfo* serviceIdentifyingType, PropertyTree* config)
    : CoreServiceInitializer(types), serviceIdentifyingType_(serviceIdentifyingType), config_(config) {
    if (serviceIdentifyingType == nullptr)
        throw ArgumentNullException("serviceIdentifyingType");
}

void TypeConfigurableCoreServiceInitializer::Initialize() {
    const auto* key = serviceIdentifyingType_->Get<ServiceTypeKeyAttribute>();
    if (key == nullptr) {
        Log::ErrorFormat("Cannot Initialize Service of type {0}. No 'ServiceTypeKeyAttribute' found on it.",
                         serviceIdentifyingType_->FullName());
        return;
    }
    // Read only: adding the missing levels would fail on a document where one of them holds a
    // single value ("servicesConfig": 5), and the document is no place for defaults.
    std::string configured;
    if (config_ != nullptr)
        if (const auto cell = std::as_const(*config_).GetProperty(key->TypeKey))
            configured = cell->Value();
    if (!configured.empty()) {
        // A configured name that resolves to nothing does not fall back to the default: the type
        // stays null and CanCreateInstance() answers false. The default is used when the
        // configured text is absent or empty.
        serviceType_ = types_.GetTypeIncludingFormerNames(configured);
        if (serviceType_ == nullptr)
            Log::ErrorFormat(
                "The reflected type {0} was not found in Assembly. This might have happened because of "
                "namespace change. Please verify your 'Services Facade Config'",
                configured);
    } else if (!key->DefaultType.empty()) {
        serviceType_ = types_.GetTypeIncludingFormerNames(key->DefaultType);
    }
    InitializeRequiredServicesTypesList();
}

TypeCoreServiceInitializer::TypeCoreServiceInitializer(const TypeRegistry& types, const TypeInfo* serviceType)
    : CoreServiceInitializer(types), serviceType_(serviceType) {
    const TypeInfo* identifying = serviceType != nullptr ? IdentifyingInterface(*serviceType) : nullptr;
    serviceIdentifyingType_ = identifying != nullptr ? identifying : serviceType;
    // Virtual calls in this constructor body already reach this class's ServiceType(), and
    // serviceType_ is set by now. The base constructor could not do this work, as the override
    // would not yet be in effect.
    InitializeRequiredServicesTypesList();
}

} // namespace Velmora::Initialization
