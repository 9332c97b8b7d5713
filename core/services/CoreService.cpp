/*
 * Wraps the derived service's start and stop in a check of isInitialized_, warning and returning
 * when a call does not fit the state.
 */
#include "core/services/CoreService.h"

#include "core/logging/Log.h"
#include "core/services/ServiceTypeName.h"

namespace Velmora {

void CoreService::Initialize() {
    if (isInitialized_) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.",
                           ServiceTypeName(*this));
        return;
    }
    OnInitialize();
    // Set last: if OnInitialize throws, the service still counts as not initialized and Initialize
    // can be called again.
    isInitialized_ = true;
}

void CoreService::Deinitialize() {
    if (!isInitialized_) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.",
                           ServiceTypeName(*this));
        return;
    }
    OnDeinitialize();
    isInitialized_ = false;
}

} // namespace Velmora
