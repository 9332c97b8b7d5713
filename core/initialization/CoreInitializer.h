#pragma once

#include "core/config/Config.h"
#include "core/initialization/CoreProperty.h"
#include "core/initialization/CoreServiceInitializer.h"
#include "core/initialization/IRemoteConfigHandler.h"
#include "core/initialization/ServicesFacadeConfigNode.h"
#include "runtime/routines/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Velmora::Initialization {

// Starts and stops the services of the class it serves (Core): loads the configuration
// document, creates the remote-configuration handler and waits for it when so configured, finds
// every registered service class, checks and orders them by their dependencies, creates them,
// publishes them in the class's properties and starts them strictly one after another; stops them
// in reverse order on request. Main thread only; the state flags are the only guard against
// re-entry.
//
// A start that cannot go on (a dependency cycle, a failed required-services check, a service
// whose own start throws or fails with a stopping policy) ends as a failure: the flags are
// cleared and the callback gets false, so a later Initialize can try again.
class CoreInitializer {
public:
    CoreInitializer(const CoreClass* coreClass, const TypeRegistry& types);
    CoreInitializer(const CoreInitializer&) = delete;
    CoreInitializer& operator=(const CoreInitializer&) = delete;
    ~CoreInitializer();

    void Initialize(std::function<void(bool)> callback);
    void Deinitialize(std::function<void()> callback) { Deinitialize(true, std::move(callback)); }
    void Deinitialize(bool clearServiceInstances, std::function<void()> callback);
    // Loads the document once (cached by ConfigTools) into the class's Config property. A shipped
    // text that is not JSON raises.
    void InitializeLocalConfig();

    // The first started service, in initialization order, that is a T.
    template <typename T> [[nodiscard]] T* GetService() const {
        for (const auto& initializer : coreServiceInitializers_)
            if (auto* found = dynamic_cast<T*>(initializer->Service()))
                return found;
        return nullptr;
    }
    [[nodiscard]] std::shared_ptr<ServicesFacadeConfigNode> GetServicesFacadeConfigNode();
    [[nodiscard]] const std::vector<CoreProperty>& CoreProperties() const { return coreClass_->properties; }
    [[nodiscard]] const std::vector<std::unique_ptr<CoreServiceInitializer>>& Initializers() const {
        return coreServiceInitializers_;
    }
    [[nodiscard]] const std::shared_ptr<Config::Config>& GetConfig() const { return config_; }
    [[nodiscard]] IRemoteConfigHandler* RemoteConfigHandler() const { return remoteConfigHandler_.get(); }

    bool IsInitialized = false;
    bool IsInitializing = false;
    bool IsDeinitializing = false;

private:
    void InitializeServices();
    [[nodiscard]] bool BuildServiceList();
    void InitializeSequential();
    void OnServiceInitializationFinished(bool result);
    void OnInitializationFinished(bool result);
    void DeinitializeSequential(std::ptrdiff_t index);
    void FinishDeinitialization();
    void ResetConfig();
    void OnRemoteConfigAnswered(std::uint64_t wait);
    Runtime::Routine AwaitRemoteConfig(std::uint64_t wait, float timeoutSeconds);
    [[nodiscard]] const CoreProperty* PropertyOfType(const TypeInfo* type) const;

    const CoreClass* coreClass_;
    const TypeRegistry& types_;
    std::shared_ptr<IRemoteConfigHandler> remoteConfigHandler_;
    std::vector<std::unique_ptr<CoreServiceInitializer>> coreServiceInitializers_;
    std::function<void(bool)> initializationCallback_;
    std::function<void()> deinitializationCallback_;
    bool clearServiceInstances_ = true;
    std::size_t currentlyInitializedServiceIndex_ = 0;
    std::shared_ptr<ServicesFacadeConfigNode> servicesFacadeConfigNode_;
    std::shared_ptr<Config::Config> config_;
    // Names the current wait for the remote-configuration handler; an answer or a time-out of an
    // earlier wait is ignored.
    std::uint64_t remoteConfigWait_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace Velmora::Initialization
