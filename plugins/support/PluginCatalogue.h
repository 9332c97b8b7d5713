#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace NativePlugins {

// The plug-in classes this build knows, with their method names (calls and listener answers), so
// that a scenario can be checked against them before the run starts. Each simulated plug-in adds
// its class in its module's registration; classes and methods keep the real plug-in's names.
class PluginCatalogue {
public:
    [[nodiscard]] static PluginCatalogue& Global();

    // Adds the class, or more methods to a class already there.
    void Register(std::string className, std::vector<std::string> methodNames);
    [[nodiscard]] bool HasClass(std::string_view className) const;
    [[nodiscard]] bool HasMethod(std::string_view className, std::string_view methodName) const;
    [[nodiscard]] const std::vector<std::string>* Methods(std::string_view className) const;
    void Clear() { classes_.clear(); }

private:
    std::map<std::string, std::vector<std::string>, std::less<>> classes_;
};

} // namespace NativePlugins
