/*
 * Simulates two advertising-identifier plug-ins with answers from the scenario. Each request is
 * recorded, the next answer is fetched, and Deliver passes it to the listener on the worker
 * thread, recording it just before the callback. The older plug-in needs its listener set before
 * the request; the other takes it as an argument.
 */
#include "plugins/advertisingid/GoogleAdvertisingId.h"

#include "plugins/support/PluginSimulation.h"

namespace NativePlugins {

void SimulatedGoogleAdvertisingId::fetchAdvertisingIdInfo(std::shared_ptr<IGoogleAdvertisingIdListener> listener) {
    auto& simulation = PluginSimulation::Current();
    simulation.RecordCall(ClassName, FetchMethod, {Plain(std::string(listener ? "listener" : "null"))});
    // Fetched before the listener is tested, so a call with a null listener still asks the
    // scenario for an answer.
    const auto answer = simulation.NextAnswer(ClassName, FetchMethod);
    if (!answer || !listener)
        return;
    // The task can run after this call has returned, so it holds its own copies of the answer and
    // the listener pointer.
    simulation.Deliver(*answer, AnswerThread::Worker, [answer = *answer, listener] {
        const bool limited = answer.Flag("isLimitAdTrackingEnabled");
        const std::string id = answer.Text("id");
        const std::string error = answer.Text("errorMessage");
        PluginSimulation::Current().RecordAnswer(ClassName, IGoogleAdvertisingIdListener::ReceivedMethod,
                                                 answer.outcome, {Plain(limited), Secret(id), Plain(error)});
        listener->AdvertisingIdInfoReceived(limited, id, error);
    });
}

// Returns this same object each time, so a listener set through one call is still there for the
// next.
INativeAdvertisements& SimulatedNativeAdvertisements::getInstance() {
    PluginSimulation::Current().RecordCall(ClassName, GetInstanceMethod, {});
    return *this;
}

void SimulatedNativeAdvertisements::setEngineProxyListener(std::shared_ptr<INativeAdvertisementsListener> listener) {
    PluginSimulation::Current().RecordCall(ClassName, SetListenerMethod,
                                           {Plain(std::string(listener ? "listener" : "null"))});
    listener_ = std::move(listener);
}

void SimulatedNativeAdvertisements::determineAdvertisingInfo() {
    auto& simulation = PluginSimulation::Current();
    simulation.RecordCall(ClassName, DetermineMethod, {});
    const auto answer = simulation.NextAnswer(ClassName, DetermineMethod);
    if (!answer || !listener_)
        return;
    // The listener is fixed at the time of the request; setting another one later does not
    // redirect an answer already under way.
    simulation.Deliver(*answer, AnswerThread::Worker, [answer = *answer, listener = listener_] {
        const std::string id = answer.Text("adId");
        const std::string error = answer.Text("errorMessage");
        const bool limited = answer.Flag("isLimitTrackingEnabled");
        PluginSimulation::Current().RecordAnswer(ClassName, INativeAdvertisementsListener::ReceivedMethod,
                                                 answer.outcome, {Secret(id), Plain(error), Plain(limited)});
        listener->onAdvertisingIdentifierStatusReceived(id, error, limited);
    });
}

} // namespace NativePlugins
