/*
 * Keeps changing pictures in memory under reserved ids and hands them to the renderer later.
 * Create, Set and Release only touch the table under the mutex; ApplyTo then carries out the
 * pending destroys and uploads.
 */
#include "runtime/render/DynamicTextures.h"

#include "runtime/render/IRenderer.h"

namespace Runtime {

// Never destroyed: objects in other process-wide tables (the plug-in bridges' simulated web views)
// release their textures while those tables are torn down at exit, after this one would be gone.
DynamicTextures& DynamicTextures::Current() {
    static auto* const textures = new DynamicTextures;
    return *textures;
}

std::uint32_t DynamicTextures::Create(int width, int height) {
    const std::lock_guard lock(mutex_);
    // Ids count up and are not returned to a pool on release, so a stale id does not reach a newer
    // texture.
    const std::uint32_t id = next_++;
    // Starting dirty gets the blank picture uploaded even if Set is not called. Sizes below 1
    // become 1, and Set must match that adjusted size.
    textures_.emplace(id, Entry{Image(std::max(width, 1), std::max(height, 1)), true});
    return id;
}

bool DynamicTextures::Set(std::uint32_t id, Image image) {
    const std::lock_guard lock(mutex_);
    const auto found = textures_.find(id);
    if (found == textures_.end() || image.width != found->second.image.width ||
        image.height != found->second.image.height ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return false;
    found->second.image = std::move(image);
    found->second.dirty = true;
    return true;
}

void DynamicTextures::Release(std::uint32_t id) {
    const std::lock_guard lock(mutex_);
    // A second release of the same id erases nothing and so queues no second destroy.
    if (textures_.erase(id) > 0)
        released_.push_back(id);
}

std::optional<Image> DynamicTextures::Pixels(std::uint32_t id) const {
    const std::lock_guard lock(mutex_);
    const auto found = textures_.find(id);
    return found == textures_.end() ? std::nullopt : std::optional<Image>(found->second.image);
}

bool DynamicTextures::Exists(std::uint32_t id) const {
    const std::lock_guard lock(mutex_);
    return textures_.count(id) > 0;
}

void DynamicTextures::ApplyTo(IRenderer& renderer) {
    // The lock is held during the renderer calls, so a renderer must not call back into this
    // object.
    const std::lock_guard lock(mutex_);
    for (const std::uint32_t id : released_)
        renderer.DestroyTexture(id);
    released_.clear();
    for (auto& [id, entry] : textures_) {
        if (!entry.dirty)
            continue;
        // Several Sets between two calls cost one upload, of the last picture.
        renderer.UpdateTexture(id, entry.image);
        entry.dirty = false;
    }
}

} // namespace Runtime
