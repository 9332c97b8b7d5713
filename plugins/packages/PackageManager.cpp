/*
 * Answers whether a package is installed from the device's list of apps, unless the scenario makes
 * the query fail.
 */
#include "plugins/packages/PackageManager.h"

#include "plugins/support/PluginSimulation.h"
#include "runtime/platform/Device.h"

#include <algorithm>
#include <stdexcept>

namespace NativePlugins {

bool SimulatedPackageManager::getLaunchIntentForPackage(std::string_view packageName) {
    auto& simulation = PluginSimulation::Current();
    simulation.RecordCall(ClassName, GetLaunchIntentForPackageMethod, {Plain(std::string(packageName))});
    const auto answer = simulation.NextAnswer(ClassName, GetLaunchIntentForPackageMethod);
    // The failure is recorded before the throw, so the simulation's record shows an answer on both
    // paths. Any other outcome, or no scripted answer, falls through to the exact name match
    // below.
    if (answer && answer->outcome == "throws") {
        simulation.RecordAnswer(ClassName, GetLaunchIntentForPackageMethod, "throws", {});
        throw std::runtime_error("The package manager could not be queried.");
    }
    const auto& installed = Runtime::CurrentDevice().installedApps;
    const bool found = std::find(installed.begin(), installed.end(), packageName) != installed.end();
    simulation.RecordAnswer(ClassName, GetLaunchIntentForPackageMethod, "success", {Plain(found)});
    return found;
}

} // namespace NativePlugins
