#pragma once

#include "runtime/image/Image.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace Runtime {

class IRenderer;

// Pictures that change while the game runs (video frames, render targets of the interface).
// Components cannot reach the drawing backend, so they hold an id of a range no backend hands out,
// set pixels under it, and the scene renderer passes the changes on before it draws. Sprites name
// these ids like any texture. Pixels may be set from any thread; `ApplyTo` runs on the main thread.
class DynamicTextures {
public:
    static constexpr std::uint32_t FirstId = 0x40000000u;

    [[nodiscard]] static DynamicTextures& Current();

    // A new texture of that size, transparent black.
    [[nodiscard]] std::uint32_t Create(int width, int height);
    // False for an id that was not created or was released, or a picture of another size.
    bool Set(std::uint32_t id, Image image);
    void Release(std::uint32_t id);
    // The pixels last set (tests).
    [[nodiscard]] std::optional<Image> Pixels(std::uint32_t id) const;
    [[nodiscard]] bool Exists(std::uint32_t id) const;

    // Uploads what changed since the last call and drops the released textures.
    void ApplyTo(IRenderer& renderer);

private:
    struct Entry {
        Image image;
        bool dirty = true;
    };
    mutable std::mutex mutex_; // the map and the released list
    std::map<std::uint32_t, Entry> textures_;
    std::vector<std::uint32_t> released_;
    std::uint32_t next_ = FirstId;
};

} // namespace Runtime
