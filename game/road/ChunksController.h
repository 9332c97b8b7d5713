#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {
class GameObject;
class Transform;
}

namespace Game {

class Chunk;
enum class CameraType : std::int32_t;

// The endless road: `chunksCount` copies of the world's chunk template laid out from
// `startPosition` towards -x, the direction of travel. When the reference (the player's car)
// is `offset` past the far edge of the first chunk, that chunk moves to the end, one chunk a
// frame at most, so a jump is caught up over the next frames. The strip also gives the world's
// fog and sky colour to the scene and moves the reflection probe (a plain object) along.
class ChunksController final : public Runtime::Cloneable<ChunksController> {
public:
    int chunksCount = 7;
    Runtime::Ref<Runtime::Transform> referenceTransform;
    Runtime::Ref<Runtime::GameObject> reflectionProbe;
    float offset = 10.0f;
    glm::vec3 startPosition{0.0f};
    Runtime::Ref<Runtime::Transform> reflectionProbeTransform;
    std::vector<Runtime::Ref<Chunk>> chunks; // the first (largest x) first
    // The reflection cube of the loaded world, by name (the runtime draws no reflections).
    std::string reflectionTexture;

    ChunksController() = default;
    ChunksController(const ChunksController& other)
        : Cloneable(other), chunksCount(other.chunksCount), offset(other.offset), startPosition(other.startPosition) {}

    // Replaces the strip by copies of the chunk template at that resource path. A template that
    // does not load, has no chunk or a width that is not a positive number: an error naming the
    // path, and the strip stays as it was. The same path again changes nothing.
    void LoadChunks(std::string_view templatePath);
    // The same from a loaded template (null: an error, the strip stays).
    void LoadChunks(const Runtime::GameObject* chunkTemplate, std::string_view templatePath = {});
    void ResetChunks();
    // The first chunk's spawn point; on an empty strip an error and `startPosition`.
    [[nodiscard]] glm::vec3 GetPlayerSpawnPosition() const;
    [[nodiscard]] CameraType GetShopCameraType() const;
    [[nodiscard]] int GetShopCameraVariant() const;
    void CameraTypeChanged(CameraType cameraType);
    void SetFollowed(Runtime::Transform* followed) { referenceTransform = followed; }

    [[nodiscard]] std::size_t ChunkCount() const { return chunks.size(); }
    [[nodiscard]] const Runtime::GameObject* ChunkObject(std::size_t index) const;

protected:
    void Update() override;

private:
    [[nodiscard]] Chunk* First() const;
    std::string loadedPath_;
};

} // namespace Game
