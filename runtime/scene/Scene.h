#pragma once

#include <string>

namespace Runtime {

// A scene: one of the build's, loaded by index, or one made at run time by name (build index -1).
// `handle` is new for every load or making, unique in the process, so two loads of one scene
// differ; 0 is no scene.
struct Scene {
    int buildIndex = -1;
    std::string name;
    int handle = 0;
    [[nodiscard]] bool isValid() const { return handle != 0; }
};

} // namespace Runtime
