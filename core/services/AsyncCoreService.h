#pragma once

#include "core/services/ICoreServiceBase.h"

#include <functional>

namespace Velmora {

// Base of asynchronous services. A derived service implements OnInitialize and OnDeinitialize and
// calls their callback exactly once on every path, on the main thread: a service that never calls
// back stalls the whole start-up or shut-down.
class AsyncCoreService : public virtual IAsyncCoreService {
public:
    [[nodiscard]] Event<>& WillInitialize() final { return willInitialize_; }
    [[nodiscard]] Event<>& InitializationSucceeded() final { return initializationSucceeded_; }
    [[nodiscard]] Event<>& InitializationFailed() final { return initializationFailed_; }
    [[nodiscard]] Event<>& WillDeinitialize() final { return willDeinitialize_; }
    [[nodiscard]] Event<>& Deinitialized() final { return deinitialized_; }

    [[nodiscard]] bool IsInitialized() const final { return isInitialized_; }
    void Initialize() final;
    void Deinitialize() final;

protected:
    virtual void OnInitialize(std::function<void(bool)> callback) = 0;
    virtual void OnDeinitialize(std::function<void()> callback) = 0;

    void OnInitializationFinished(bool result);
    void OnDeinitialized();

private:
    bool isInitialized_ = false;
    Event<> willInitialize_;
    Event<> initializationSucceeded_;
    Event<> initializationFailed_;
    Event<> willDeinitialize_;
    Event<> deinitialized_;
};

// Former name.
class AsyncCoreModule : public AsyncCoreService {};

} // namespace Velmora
