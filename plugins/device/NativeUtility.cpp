/*
 * Looks up the simulated device's country afresh on each call and turns it into its three-letter
 * form; the call is recorded, but the scenario is not asked for an answer.
 */
#include "plugins/device/NativeUtility.h"

#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/locale/Cultures.h"
#include "runtime/platform/Device.h"

namespace NativePlugins {

void RegisterNativeUtilityPlugin(PluginCatalogue& catalogue) {
    catalogue.Register(INativeUtility::ClassName, {"getISO3Country"});
}

std::string SimulatedNativeUtility::getISO3Country() {
    PluginSimulation::Current().RecordCall(INativeUtility::ClassName, "getISO3Country", {});
    return Runtime::Iso3Country(Runtime::CurrentDevice().locale.country);
}

} // namespace NativePlugins
