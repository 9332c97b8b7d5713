#pragma once

#include "core/tree/PropertyTree.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NativePlugins {

class PluginCatalogue;

// One scripted answer of a plug-in method.
struct PluginAnswer {
    // What the plug-in reports ("success", "failure", "timeout", ... as each simulation reads it).
    std::string outcome = "success";
    // The answer's values (an object; empty when the scenario gives none).
    std::shared_ptr<const Velmora::PropertyTree> values;
    // Seconds of unscaled time before the answer comes; none: it never comes on its own.
    std::optional<double> delay = 0.0;
    // In a window, when it differs: seconds, or none (a person answers, for example by a click).
    std::optional<std::optional<double>> windowDelay;

    [[nodiscard]] std::optional<double> DelayFor(bool window) const {
        return window && windowDelay ? *windowDelay : delay;
    }
    // Typed reads of `values`: the fallback when the key is missing or of another kind.
    [[nodiscard]] std::string Text(std::string_view key, std::string_view fallback = {}) const;
    [[nodiscard]] bool Flag(std::string_view key, bool fallback = false) const;
    [[nodiscard]] double Number(std::string_view key, double fallback = 0.0) const;
    [[nodiscard]] bool Has(std::string_view key) const;
    // A nested object or array, or null.
    [[nodiscard]] std::shared_ptr<Velmora::PropertyTree> Tree(std::string_view key) const;
};

// The scripted answers of every simulated plug-in, read from JSON:
//   { "com.velmora.gaid.GoogleAdvertisingId": {
//       "getAdvertisingId": [ { "outcome": "success", "values": { "id": "..." }, "delay": 0.5 } ] } }
// A method takes its answers in order, one per call, and the last one repeats; a single answer
// may stand without the array. Classes and methods must be known to the catalogue, and answers
// hold only the four fields above, so that a misspelt name fails the run instead of silently
// scripting nothing.
struct PluginScenarioParseResult;

class PluginScenario {
public:
    using ParseResult = PluginScenarioParseResult;

    [[nodiscard]] static ParseResult Parse(std::string_view json, const std::string& fileName,
                                           const PluginCatalogue& catalogue);
    [[nodiscard]] static ParseResult Load(const std::filesystem::path& file, const PluginCatalogue& catalogue);

    // The answers of the method in order, or null when the scenario scripts none.
    [[nodiscard]] const std::vector<PluginAnswer>* Answers(std::string_view className,
                                                           std::string_view methodName) const;
    // Adds or replaces one method's answers (tests script in code).
    void Set(std::string className, std::string methodName, std::vector<PluginAnswer> answers);

private:
    std::map<std::string, std::map<std::string, std::vector<PluginAnswer>, std::less<>>, std::less<>> classes_;
};

struct PluginScenarioParseResult {
    std::optional<PluginScenario> scenario;
    // "FILE: at 'PLACE': what is wrong", set when `scenario` is empty.
    std::string error;
};

} // namespace NativePlugins
