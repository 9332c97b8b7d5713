/*
 * Keeps the list of loadable scenes and swaps the active one in two steps. Both LoadScene
 * overloads check the request and store its index in pending_; ApplyPendingLoad later tears down
 * the old scene, resets the world's scene state, runs the builder and raises sceneLoaded. A second
 * valid request before that point replaces the first, while a rejected one leaves it standing.
 */
#include "runtime/scene/SceneManager.h"

#include "runtime/base/Log.h"
#include "runtime/objects/World.h"

#include <algorithm>

namespace Runtime {

int SceneManager::AddScene(std::string name, Builder build) {
    scenes_.push_back(Entry{std::move(name), std::move(build)});
    return static_cast<int>(scenes_.size()) - 1;
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= scenes_.size()) {
        WriteLog(LogLevel::Error, "Scene with build index " + std::to_string(buildIndex) +
                                      " cannot be loaded: the build has " + std::to_string(scenes_.size()) +
                                      " scenes.");
        return;
    }
    pending_ = buildIndex;
}

void SceneManager::LoadScene(std::string_view name) {
    // With duplicate names the first one added wins.
    const auto found = std::find_if(scenes_.begin(), scenes_.end(),
                                    [name](const Entry& entry) { return entry.name == name; });
    if (found == scenes_.end()) {
        WriteLog(LogLevel::Error,
                 "Scene '" + std::string(name) + "' cannot be loaded: it is not in the build.");
        return;
    }
    pending_ = static_cast<int>(found - scenes_.begin());
}

void SceneManager::ApplyPendingLoad() {
    if (!pending_)
        return;
    const int index = *pending_;
    // Cleared before the builder and the event run, so a LoadScene made by either is kept for the
    // next call.
    pending_.reset();
    // Has to come before the handle changes, since the old handle selects what is destroyed.
    world_.DestroySceneObjects(world_.activeSceneHandle());
    active_ = Scene{index, scenes_[static_cast<std::size_t>(index)].name, World::NewSceneHandle()};
    world_.SetActiveSceneHandle(active_.handle);
    world_.renderSettings() = RenderSettings{};
    // The builder may be replaced by a load it requests, so it runs from a copy.
    const Builder build = scenes_[static_cast<std::size_t>(index)].build;
    if (build)
        build(world_);
    sceneLoaded.Raise(active_);
}

} // namespace Runtime
