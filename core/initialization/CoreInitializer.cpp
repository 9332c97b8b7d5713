/*
 * Starts and stops the services of one core class. Initialize loads the config, may wait for the
 * remote config handler, then builds a dependency-sorted list, creates all instances and
 * initializes them one at a time, each result callback leading to the next service. Deinitialize
 * walks the same list backwards and ends with the remote config handler. OnInitializationFinished
 * and FinishDeinitialization settle the state flags before they run the caller's callback. The
 * counter remoteConfigWait_ ties each remote answer or timeout to its own wait, so one that comes
 * too late is dropped.
 */
#include "core/initialization/CoreInitializer.h"

#include "core/config/ConfigTools.h"
#include "core/diagnostics/Exceptions.h"
#include "core/facade/IPluginsService.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/utility/ExtensionMethods.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/objects/World.h"
#include "runtime/time/Time.h"

#include <algorithm>
#include <unordered_map>

namespace Velmora::Initialization {

// The descriptor is kept as a raw pointer and read throughout, so it must outlive the initializer.
CoreInitializer::CoreInitializer(const CoreClass* coreClass, const TypeRegistry& types)
    : coreClass_(coreClass), types_(types) {
    if (coreClass == nullptr)
        throw ArgumentNullException("coreClassType");
}

// Initialize and AwaitRemoteConfig hold weak references to alive_ and test whether they have
// expired. That happens when the member itself is released, just after this body; the stored value
// is not what they look at.
CoreInitializer::~CoreInitializer() {
    *alive_ = false;
}

// Compares type descriptors by address, so a property declared with a base or derived type does
// not match. The first match in the list wins. The result points into the core class's own
// property list.
const CoreProperty* CoreInitializer::PropertyOfType(const TypeInfo* type) const {
    if (type == nullptr)
        return nullptr;
    const auto found = std::find_if(coreClass_->properties.begin(), coreClass_->properties.end(),
                                    [type](const CoreProperty& property) { return property.type == type; });
    return found != coreClass_->properties.end() ? &*found : nullptr;
}

void CoreInitializer::InitializeLocalConfig() {
    // A config survives a failed start and a deinitialization that keeps instances, and is then
    // reused. Only ResetConfig makes the next start load it again.
    if (config_)
        return;
    const CoreProperty* property = PropertyOfType(types_.Find<Config::Config>());
    if (property == nullptr)
        throw ArgumentException(
            Format("Type '{0}' does not contain public static Config property and as such is not "
                   "fit to be treated as 'Core' class.",
                   coreClass_->fullName));
    config_ = Config::ConfigTools::LoadConfig();
    property->set(Instance{config_, types_.Find<Config::Config>()});
}

// Never returns null, and callers rely on that. A node read from the config is cached; without
// one, each call makes a new default node, so changes to such a node would not last.
std::shared_ptr<ServicesFacadeConfigNode> CoreInitializer::GetServicesFacadeConfigNode() {
    if (!servicesFacadeConfigNode_ && config_)
        servicesFacadeConfigNode_ = config_->GetDeserializedPropertyTree<ServicesFacadeConfigNode>(
            ServicesFacadeConfigNode::ConfigKey);
    return servicesFacadeConfigNode_ ? servicesFacadeConfigNode_
                                     : std::make_shared<ServicesFacadeConfigNode>();
}

void CoreInitializer::Initialize(std::function<void(bool)> callback) {
    // A refused call returns without running its callback, unlike Deinitialize, which runs the
    // callback of a refused call at once.
    if (IsInitialized) {
        Log::Warning("Core is already initialized. Cannot initialize it again until it's deinitialized.");
        return;
    }
    if (IsInitializing) {
        Log::Warning(
            "Core is in process of initialization. Cannot Initialize it again until current initialization "
            "process fails or until it's deinitialized.");
        return;
    }
    // Set before any work, so a second call made during the start is refused. Service results are
    // also accepted only while this flag is set.
    IsInitializing = true;
    initializationCallback_ = std::move(callback);
    try {
        InitializeLocalConfig();
    } catch (const CoreException& error) {
        Log::ErrorFormat("Core initialization failed. The configuration could not be loaded:\n{0}",
                         error.Message());
        OnInitializationFinished(false);
        return;
    }

    const auto node = GetServicesFacadeConfigNode();
    const TypeInfo* handlerType = types_.Find<IRemoteConfigHandler>();
    if (const CoreProperty* property = PropertyOfType(handlerType)) {
        const Instance created = types_.CreateInstance(node->remoteConfigHandlerTypeName);
        // The created object is known only as a void pointer to its concrete class. Upcast moves
        // that pointer to the IRemoteConfigHandler part; the static_cast below is valid only after
        // this step. A type that cannot be created or is not a handler gives null, and the
        // services start without one.
        void* handler =
            created ? TypeRegistry::Upcast(created.object.get(), *created.type, *handlerType) : nullptr;
        if (handler != nullptr) {
            // Shares ownership with the created object while pointing at its handler interface, so
            // the whole object lives as long as this pointer does.
            remoteConfigHandler_ = std::shared_ptr<IRemoteConfigHandler>(
                created.object, static_cast<IRemoteConfigHandler*>(handler));
            property->set(created);
            if (remoteConfigHandler_->IsAwaitable() && node->waitForRemoteConfig) {
                // A new number for this wait. If it is 1, the first answer or timeout carrying 1
                // moves the counter to 2, and the other one, still carrying 1, no longer matches.
                const std::uint64_t wait = ++remoteConfigWait_;
                const std::weak_ptr<bool> alive = alive_;
                remoteConfigHandler_->Initialize([this, wait, alive] {
                    // The answer may come from a worker thread: it is applied on the main thread.
                    Utility::ThreadUtility::ExecuteOnMainThread([this, wait, alive] {
                        if (!alive.expired())
                            OnRemoteConfigAnswered(wait);
                    });
                });
                // The handler may have answered during the call above. The counter has then moved
                // on and no waiting routine is needed. On this path the services are started by
                // OnRemoteConfigAnswered, hence the return below.
                if (remoteConfigWait_ == wait)
                    if (Runtime::World* world = Runtime::World::TryCurrent())
                        world->routines().Start(AwaitRemoteConfig(wait, node->waitForRemoteConfigTimeout));
                return;
            }
            // Reached when the handler cannot be awaited or the config does not ask to wait. It
            // gets an empty callback and the services start without its answer.
            remoteConfigHandler_->Initialize({});
        }
    }
    InitializeServices();
    if (const auto* plugins = GetService<Plugins::IPluginsService>();
        plugins != nullptr && !Config::ConfigTools::IsConfigFileUnchanged())
        const_cast<Plugins::IPluginsService*>(plugins)->Tracking().LogEvent("core_config_hash_mismatch");
}

// Both the handler's answer and the timeout end up here, and the first to arrive starts the
// services. Raising the counter turns the other away and ends the waiting routine at its next
// check.
void CoreInitializer::OnRemoteConfigAnswered(std::uint64_t wait) {
    if (wait != remoteConfigWait_ || !IsInitializing)
        return;
    ++remoteConfigWait_;
    InitializeServices();
}

// Until the handler answers, nothing else pumps the main-thread queue (the behaviour host is not
// started yet), so the wait does it once per frame.
Runtime::Routine CoreInitializer::AwaitRemoteConfig(std::uint64_t wait, float timeoutSeconds) {
    // The routine may be resumed after the initializer is gone, so it keeps its own weak reference
    // and tests it before touching any member.
    const std::weak_ptr<bool> alive = alive_;
    // Measured in real time. A negative timeout counts as zero: the queue is then run once, and
    // the wait ends in that same pass if no answer was in it.
    const double until = Runtime::Time::realtimeSinceStartup() + std::max(0.0f, timeoutSeconds);
    for (;;) {
        // Runs before the deadline is tested, so an answer already queued in the frame where the
        // time runs out still counts as an answer.
        Utility::ThreadUtility::InvokeAwaitingCallbacks();
        if (alive.expired() || remoteConfigWait_ != wait)
            co_return;
        if (Runtime::Time::realtimeSinceStartup() >= until) {
            Log::WarningFormat(
                "Remote config did not arrive within {0} s. Services start with the stored config.",
                timeoutSeconds);
            OnRemoteConfigAnswered(wait);
            co_return;
        }
        co_await Runtime::NextFrame{};
        if (alive.expired())
            co_return;
    }
}

// Rebuilds coreServiceInitializers_ in start order. Returns false on a dependency cycle or when a
// required service is missing or has several implementations; the reasons are logged here.
bool CoreInitializer::BuildServiceList() {
    const TypeInfo* serviceBase = types_.Find<ICoreService>();
    if (serviceBase == nullptr)
        return true;
    TypeRegistry::InheritingTypesQuery query;
    // Abstract classes and interfaces are wanted because a facade, a type with
    // ServiceTypeKeyAttribute, can be either. They are filtered out again where plain services are
    // collected.
    query.includeAbstract = true;
    query.includeInterfaces = true;
    const auto scanned = types_.GetInheritingTypes(*serviceBase, query);
    std::vector<const TypeInfo*> facades;
    std::copy_if(scanned.begin(), scanned.end(), std::back_inserter(facades),
                 [](const TypeInfo* type) { return type->Has<ServiceTypeKeyAttribute>(); });

    std::vector<std::unique_ptr<CoreServiceInitializer>> configurable;
    for (const TypeInfo* facade : facades) {
        auto initializer =
            std::make_unique<TypeConfigurableCoreServiceInitializer>(types_, facade, config_.get());
        initializer->Initialize();
        configurable.push_back(std::move(initializer));
    }
    coreServiceInitializers_.clear();
    // A class that belongs to a facade is left out, because the facade's own initializer stands
    // for it. With two implementations of one facade, neither is added here, and the loop below
    // adds that facade at most once.
    for (const TypeInfo* type : scanned)
        if (!type->IsAbstract() && !type->IsInterface() &&
            std::none_of(facades.begin(), facades.end(), [type](const TypeInfo* facade) {
                return TypeRegistry::InheritsOrImplements(*type, *facade);
            }))
            coreServiceInitializers_.push_back(std::make_unique<TypeCoreServiceInitializer>(types_, type));
    // A facade that ended up with no service type is dropped. Later code reads ServiceType()
    // without a null check, so it must not enter the list.
    for (auto& initializer : configurable)
        if (initializer->ServiceType() != nullptr)
            coreServiceInitializers_.push_back(std::move(initializer));
    for (auto& initializer : coreServiceInitializers_)
        initializer->CorePropertyInfo = PropertyOfType(initializer->ServiceIdentifyingType());

    // The sort works on raw pointers while the vector keeps ownership; the owners are put in the
    // same order afterwards.
    std::vector<CoreServiceInitializer*> list;
    for (const auto& initializer : coreServiceInitializers_)
        list.push_back(initializer.get());
    bool requiredServicesSetUp = true;
    // Returns each candidate at most once, in list order, even if it meets several dependencies.
    // Dependencies whose type was not found match nothing.
    const auto matching = [&](const std::vector<ServiceDependency>& dependencies) {
        std::vector<CoreServiceInitializer*> found;
        for (CoreServiceInitializer* candidate : list)
            if (std::any_of(dependencies.begin(), dependencies.end(),
                            [&](const ServiceDependency& dependency) {
                                return dependency.type != nullptr &&
                                       candidate->IsMatchingDependency(*dependency.type);
                            }))
                found.push_back(candidate);
        return found;
    };
    // Besides giving the sort its edges, this checks the required services. A problem is logged
    // and remembered instead of thrown, so a single start can report several services.
    const auto dependencies = [&](CoreServiceInitializer* service) {
        // A class without RequiredServicesAttribute requires nothing.
        const auto& required = service->RequiredServices;
        std::vector<CoreServiceInitializer*> result =
            required ? matching(*required) : std::vector<CoreServiceInitializer*>{};
        if (required) {
            std::vector<std::string> missing;
            std::string redundant;
            // Each requirement needs exactly one match. None, which includes a name with no known
            // type, makes it missing; two or more make it redundant, and every match is listed.
            for (const ServiceDependency& dependency : *required) {
                std::vector<CoreServiceInitializer*> matches;
                for (CoreServiceInitializer* candidate : result)
                    if (dependency.type != nullptr && candidate->IsMatchingDependency(*dependency.type))
                        matches.push_back(candidate);
                if (matches.empty())
                    missing.push_back("'" + dependency.name + "'");
                else if (matches.size() > 1) {
                    redundant += "\n'" + dependency.type->FullName() + "': ";
                    for (const CoreServiceInitializer* match : matches)
                        redundant += "'" + match->ServiceType()->FullName() + "', ";
                }
            }
            if (!missing.empty() || !redundant.empty()) {
                requiredServicesSetUp = false;
                Log::Error([&] {
                    std::string text = "Cannot Initialize Core. Services required by '" +
                                       service->ServiceType()->FullName() + "' are not set up correctly.";
                    if (!missing.empty()) {
                        text += "\nMissing required services: ";
                        for (std::size_t i = 0; i < missing.size(); ++i)
                            text += (i > 0 ? ", " : "") + missing[i];
                        text += ".";
                    }
                    if (!redundant.empty())
                        text += "\nRedundant implementations found of required service types:" + redundant;
                    return text +
                           "\nCheck Service Facade Config Node, install missing services or remove redundant "
                           "implementations of services.";
                });
            }
        }
        // These entries only add ordering: one without a match is neither logged nor counted as a
        // failure.
        if (service->InitializeAfterServices)
            for (CoreServiceInitializer* after : matching(*service->InitializeAfterServices))
                result.push_back(after);
        return result;
    };
    try {
        list = ExtensionMethods::TopologicalSort(
            list, dependencies, true, [](CoreServiceInitializer* item) { return item->ToString(); });
    } catch (const InvalidOperationException& error) {
        Log::ErrorFormat(
            "Core initialization failed. Cyclic dependency between services found. Details can be found "
            "in inner exception:\n'{0}'",
            error.Message());
        return false;
    }
    // Keep the owners in the sorted order.
    std::unordered_map<CoreServiceInitializer*, std::unique_ptr<CoreServiceInitializer>> owners;
    // Ownership is parked in a map keyed by address and taken back in sorted order. This needs the
    // sorted list to hold each initializer exactly once.
    for (auto& initializer : coreServiceInitializers_)
        owners.emplace(initializer.get(), std::move(initializer));
    coreServiceInitializers_.clear();
    for (CoreServiceInitializer* initializer : list)
        coreServiceInitializers_.push_back(std::move(owners.at(initializer)));
    return requiredServicesSetUp;
}

void CoreInitializer::InitializeServices() {
    Exceptions::Initialize(config_ ? config_->GetPropertyTree("diagnostics").get() : nullptr);
    // The instances of an earlier start that failed are dropped before new ones are made.
    for (const auto& initializer : coreServiceInitializers_)
        initializer->ClearServiceInstance();
    if (!BuildServiceList()) {
        OnInitializationFinished(false);
        return;
    }
    // All instances are made before the first one is initialized, so the objects of services later
    // in the order already exist while earlier ones start.
    try {
        for (const auto& initializer : coreServiceInitializers_)
            initializer->CreateServiceInstance();
    } catch (const CoreException& error) {
        Log::ErrorFormat("Core initialization failed. {0}", error.Message());
        OnInitializationFinished(false);
        return;
    }
    currentlyInitializedServiceIndex_ = 0;
    InitializeSequential();
}

// Starts the service at the current index and leaves the next step to its callback, which may come
// during the call or later. An index at the end means all are done, so an empty list succeeds at
// once.
void CoreInitializer::InitializeSequential() {
    if (currentlyInitializedServiceIndex_ >= coreServiceInitializers_.size()) {
        OnInitializationFinished(true);
        return;
    }
    CoreServiceInitializer& initializer = *coreServiceInitializers_[currentlyInitializedServiceIndex_];
    try {
        initializer.InitializeService([this](bool result) { OnServiceInitializationFinished(result); });
    } catch (const std::exception& error) {
        Log::ErrorFormat("Core initialization failed. Service '{0}' raised an error while initializing:\n{1}",
                         initializer.ServiceType()->FullName(), error.what());
        OnInitializationFinished(false);
    }
}

void CoreInitializer::OnServiceInitializationFinished(bool result) {
    // Drops a result that arrives when no start is running, for example after another failure has
    // already ended it.
    if (!IsInitializing || currentlyInitializedServiceIndex_ >= coreServiceInitializers_.size())
        return;
    const CoreServiceInitializer& initializer = *coreServiceInitializers_[currentlyInitializedServiceIndex_];
    const std::string& typeName = initializer.ServiceType()->FullName();
    Log::InfoFormat("Initialize service of type '{0}'", typeName);
    // A failure is tolerated if the service itself does not insist on success or if its full type
    // name is in the config's list. When the second of three services fails this way, the index
    // goes from 1 to 2 and the third still starts; otherwise the start ends there.
    const auto& ignored = GetServicesFacadeConfigNode()->ignoredInitializationFailureTypes;
    if (result || !initializer.FailCoreInitializationOnServiceInitializationFail() ||
        std::find(ignored.begin(), ignored.end(), typeName) != ignored.end()) {
        ++currentlyInitializedServiceIndex_;
        InitializeSequential();
        return;
    }
    Log::ErrorFormat("Core initialization failed. Service that failed to initialize is '{0}'", typeName);
    OnInitializationFinished(false);
}

// Every start that got past the checks in Initialize ends here. Raising the wait counter also
// cancels a remote config wait that is still open.
void CoreInitializer::OnInitializationFinished(bool result) {
    Log::InfoFormat("'{0}' initialization finished with {1}.", coreClass_->fullName,
                    result ? "success" : "failure");
    IsInitializing = false;
    IsInitialized = result;
    currentlyInitializedServiceIndex_ = 0;
    ++remoteConfigWait_;
    // The member is emptied before the call and the flags are already final, so the callback may
    // itself start or stop the core without its new callback being lost.
    if (auto callback = std::exchange(initializationCallback_, {}))
        callback(result);
}

void CoreInitializer::Deinitialize(bool clearServiceInstances, std::function<void()> callback) {
    if (!IsInitialized) {
        Log::Warning("Cannot start deinitialization process until Core is initialized.");
        if (callback)
            callback();
        return;
    }
    if (IsDeinitializing) {
        Log::Warning(
            "Core is being deinitialized. Cannot start another deinitialization process until current one "
            "is finished.");
        if (callback)
            callback();
        return;
    }
    // IsInitialized stays true until the end, so Initialize is also refused while services are
    // shutting down.
    IsDeinitializing = true;
    deinitializationCallback_ = std::move(callback);
    clearServiceInstances_ = clearServiceInstances;
    Log::InfoFormat("Deinitializing Core class of type '{0}'", coreClass_->fullName);
    // The size is made signed before the subtraction, so an empty list gives -1 and finishes at
    // once. Three services are visited as 2, 1, 0.
    DeinitializeSequential(static_cast<std::ptrdiff_t>(coreServiceInitializers_.size()) - 1);
}

// Goes backwards so that a service stops before those it was ordered after. Each step waits for
// the previous service's callback, and the remote config handler goes last, once no service is
// left running.
void CoreInitializer::DeinitializeSequential(std::ptrdiff_t index) {
    if (index < 0) {
        if (remoteConfigHandler_)
            remoteConfigHandler_->Deinitialize([this] { FinishDeinitialization(); });
        else
            FinishDeinitialization();
        return;
    }
    CoreServiceInitializer& initializer = *coreServiceInitializers_[static_cast<std::size_t>(index)];
    Log::InfoFormat("Deinitialize service of type '{0}'", initializer.ServiceType()->FullName());
    initializer.DeinitializeService([this, index] { DeinitializeSequential(index - 1); });
}

void CoreInitializer::FinishDeinitialization() {
    // Instances have to be cleared while their initializers still exist, before the list is
    // emptied. Without clearing, the config is kept as well and the next start uses it again.
    if (clearServiceInstances_) {
        for (const auto& initializer : coreServiceInitializers_)
            initializer->ClearServiceInstance();
        ResetConfig();
    }
    coreServiceInitializers_.clear();
    IsInitialized = false;
    IsDeinitializing = false;
    if (auto callback = std::exchange(deinitializationCallback_, {}))
        callback();
}

// The weak references are cleared first, while the config can still be reached. The cached facade
// node goes with it, or the next start would read settings from the old config.
void CoreInitializer::ResetConfig() {
    if (config_)
        config_->ClearWeakReferences();
    config_.reset();
    servicesFacadeConfigNode_.reset();
}

} // namespace Velmora::Initialization
