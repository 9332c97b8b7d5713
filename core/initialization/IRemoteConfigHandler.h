#pragma once

#include <functional>

namespace Velmora::Initialization {

// The source of remote configuration patches, named in the "servicesFacade" node and created by
// the start-up before any service. When it is awaitable and the node's `waitForRemoteConfig` is
// set, services start only after it calls `configDownloadedCallback` (exactly once, from any
// thread: the start-up brings the call to the main thread); otherwise it gets no callback.
class IRemoteConfigHandler {
public:
    virtual ~IRemoteConfigHandler() = default;
    [[nodiscard]] virtual bool IsAwaitable() const = 0;
    virtual void Initialize(std::function<void()> configDownloadedCallback) = 0;
    // Calls back exactly once.
    virtual void Deinitialize(std::function<void()> callback) = 0;
};

} // namespace Velmora::Initialization
