#pragma once

#include "runtime/base/Event.h"
#include "runtime/scene/Scene.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

class World;

// The scenes of the build, by index, each built by code. A load takes effect at the end of the
// frame (after destroyed objects are collected), or at once through `ApplyPendingLoad` before the
// loop runs: every object of the previous scene is destroyed except those kept with
// `DontDestroyOnLoad`, then the new scene's builder runs with new objects going into it.
class SceneManager {
public:
    using Builder = std::function<void(World&)>;

    explicit SceneManager(World& world) : world_(world) {}

    // Returns the new scene's build index.
    int AddScene(std::string name, Builder build);
    [[nodiscard]] std::size_t sceneCountInBuildSettings() const { return scenes_.size(); }

    // An unknown index or name is an error line and changes nothing.
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view name);
    [[nodiscard]] const Scene& GetActiveScene() const { return active_; }
    [[nodiscard]] bool loadPending() const { return pending_.has_value(); }

    // Raised after a scene was built.
    Event<const Scene&> sceneLoaded;

    // Loop: carries out a requested load.
    void ApplyPendingLoad();

private:
    struct Entry {
        std::string name;
        Builder build;
    };
    World& world_;
    std::vector<Entry> scenes_;
    std::optional<int> pending_;
    Scene active_;
};

} // namespace Runtime
