/*
 * Passes the engine's frame and application notifications on to the HostEvents the component
 * holds, which may be the same object its service publishes. Nothing is stored or filtered on the
 * way, so handlers run inside the engine's call.
 */
#include "core/host/HostBehaviour.h"

#include "core/utility/ThreadUtility.h"

namespace Velmora::Engine {

void HostBehaviour::Update() {
    events_->FrameUpdateEvent.Raise();
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
}

void HostBehaviour::LateUpdate() {
    events_->LateFrameUpdateEvent.Raise();
}

void HostBehaviour::OnApplicationPause(bool paused) {
    events_->ApplicationPauseEvent.Raise(paused);
}

void HostBehaviour::OnApplicationFocus(bool focused) {
    events_->ApplicationFocusEvent.Raise(focused);
}

void HostBehaviour::OnApplicationQuit() {
    events_->ApplicationQuitEvent.Raise();
}

void HostBehaviour::OnDisable() {
    events_->DisableEvent.Raise();
}

} // namespace Velmora::Engine
