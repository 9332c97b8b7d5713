#pragma once

#include "runtime/objects/GameObject.h"

#include <functional>
#include <string>
#include <string_view>

namespace Velmora::Engine {

// Scene-object templates by resource path ("Audio/FlatSound"), the objects that pools and other
// code copy. A template is built by code the first time its path is loaded, kept across scene
// loads below an inactive parent (so it never runs itself), and rebuilt when something destroyed
// it. Main thread only.
class SceneObjectTemplates {
public:
    using Builder = std::function<void(Runtime::GameObject& root)>;

    // Replaces an earlier builder of the same path; a template already built stays as it is.
    static void Register(std::string path, Builder builder);
    // The template of `path`, or null when no builder is registered for it.
    [[nodiscard]] static Runtime::GameObject* Load(std::string_view path);
    // Forgets every builder and destroys the templates built so far.
    static void Clear();
};

} // namespace Velmora::Engine
