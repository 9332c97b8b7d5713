/*
 * Maps each path to a builder function and the object it last built. Register only stores the
 * builder; Load runs it on first use, or again once the object is gone, and otherwise hands back
 * the kept object. Clear destroys the built objects and drops the builders, but leaves the shared
 * holder in place.
 */
#include "core/engine/SceneObjectTemplates.h"

#include "runtime/objects/World.h"

#include <map>

namespace Velmora::Engine {
namespace {

struct Entry {
    SceneObjectTemplates::Builder builder;
    Runtime::Ref<Runtime::GameObject> built;
};

std::map<std::string, Entry, std::less<>>& Entries() {
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

// Templates wait below one inactive kept object: their own active flag is what copies get, while
// nothing on a template itself wakes up or runs.
Runtime::GameObject& Holder() {
    static Runtime::Ref<Runtime::GameObject> holder;
    // An object already marked for destruction counts as gone, so a new holder is made.
    if (Runtime::GameObject* existing = holder.Get(); existing != nullptr && !existing->IsDestroying())
        return *existing;
    Runtime::GameObject& created = Runtime::World::Current().CreateGameObject("SceneObjectTemplates");
    created.SetActive(false);
    Runtime::DontDestroyOnLoad(created);
    holder = &created;
    return created;
}

} // namespace

void SceneObjectTemplates::Register(std::string path, Builder builder) {
    Entries()[std::move(path)].builder = std::move(builder);
}

Runtime::GameObject* SceneObjectTemplates::Load(std::string_view path) {
    const auto found = Entries().find(path);
    if (found == Entries().end() || !found->second.builder)
        return nullptr;
    Entry& entry = found->second;
    if (Runtime::GameObject* built = entry.built.Get(); built != nullptr && !built->IsDestroying())
        return built;
    Runtime::GameObject& holder = Holder();
    // The object is named after the last path part: "Audio/FlatSound" gives "FlatSound", and a
    // path without a slash is used whole.
    const auto slash = path.rfind('/');
    Runtime::GameObject& root = holder.world().CreateGameObject(
        std::string(path.substr(slash == std::string_view::npos ? 0 : slash + 1)));
    // Must come before the builder runs, so that whatever it adds is already below the inactive
    // holder.
    root.transform().SetParent(&holder.transform(), false);
    entry.builder(root);
    entry.built = &root;
    return &root;
}

void SceneObjectTemplates::Clear() {
    for (auto& [path, entry] : Entries())
        if (entry.built)
            Runtime::Destroy(entry.built);
    Entries().clear();
}

} // namespace Velmora::Engine
