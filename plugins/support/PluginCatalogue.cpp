/*
 * Maps plug-in class names to their method names in one shared instance. Registration must come
 * before a scenario is parsed, since parsing rejects names not found here.
 */
#include "plugins/support/PluginCatalogue.h"

#include <algorithm>

namespace NativePlugins {

PluginCatalogue& PluginCatalogue::Global() {
    static PluginCatalogue catalogue;
    return catalogue;
}

void PluginCatalogue::Register(std::string className, std::vector<std::string> methodNames) {
    auto& methods = classes_[std::move(className)];
    // The search keeps a method from being listed twice when a class is registered again.
    for (auto& method : methodNames)
        if (std::find(methods.begin(), methods.end(), method) == methods.end())
            methods.push_back(std::move(method));
}

bool PluginCatalogue::HasClass(std::string_view className) const {
    return classes_.find(className) != classes_.end();
}

bool PluginCatalogue::HasMethod(std::string_view className, std::string_view methodName) const {
    const auto* methods = Methods(className);
    return methods != nullptr && std::find(methods->begin(), methods->end(), methodName) != methods->end();
}

// Null means an unknown class, an empty vector a known one without methods. The pointer leads into
// the map and ends with Clear.
const std::vector<std::string>* PluginCatalogue::Methods(std::string_view className) const {
    const auto found = classes_.find(className);
    return found == classes_.end() ? nullptr : &found->second;
}

} // namespace NativePlugins
