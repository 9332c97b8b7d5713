/*
 * Guards start and stop by isInitialized_ and reports them through events. Initialize and
 * Deinitialize pass the derived service a callback, and the flag changes only once that callback
 * runs.
 */
#include "core/services/AsyncCoreService.h"

#include "core/logging/Log.h"
#include "core/services/ServiceTypeName.h"

namespace Velmora {

void AsyncCoreService::Initialize() {
    if (isInitialized_) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.",
                           ServiceTypeName(*this));
        return;
    }
    willInitialize_.Raise();
    // The callback captures this, so the service must outlive it.
    OnInitialize([this](bool result) { OnInitializationFinished(result); });
}

void AsyncCoreService::OnInitializationFinished(bool result) {
    // Set before the event is raised, so handlers already see the new state.
    isInitialized_ = result;
    (result ? initializationSucceeded_ : initializationFailed_).Raise();
}

void AsyncCoreService::Deinitialize() {
    if (!isInitialized_) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.",
                           ServiceTypeName(*this));
        // Whoever waits for Deinitialized is released all the same.
        OnDeinitialized();
        return;
    }
    willDeinitialize_.Raise();
    OnDeinitialize([this] { OnDeinitialized(); });
}

void AsyncCoreService::OnDeinitialized() {
    isInitialized_ = false;
    deinitialized_.Raise();
}

} // namespace Velmora
