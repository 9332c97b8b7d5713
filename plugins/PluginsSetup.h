#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace NativePlugins {

class PluginCatalogue;

// Adds this layer's plug-in classes to the catalogue and installs their simulations as the
// bridges. Called at start-up, before the scenario is read.
void RegisterSimulatedPlugins(PluginCatalogue& catalogue);

// The shipped scenario is "Plugins/scenario.json" of the resources.
inline constexpr const char* ShippedScenarioPath = "Plugins/scenario"; // .json

// Reads the scenario (`scenarioFile`, else the shipped one) against the global catalogue and makes
// it the simulation's; `windowed` picks the answers' window delays. The error names the file and
// the place; the run then stops (exit code 2).
[[nodiscard]] std::string StartPluginSimulation(const std::optional<std::filesystem::path>& scenarioFile,
                                                bool windowed);

} // namespace NativePlugins
