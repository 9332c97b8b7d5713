#pragma once

#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace Runtime {
class GameObject;
class Transform;
}

namespace Game {

enum class CameraType : std::int32_t;

// The road: copies of the world's chunk template in a row along -x, the direction of travel.
// When the followed vehicle has passed a chunk by a whole chunk, that chunk moves to the front,
// so the road never ends.
class ChunksController final : public Runtime::Cloneable<ChunksController> {
public:
    int chunkCount = 8;
    float chunkLength = 20.0f;
    glm::vec3 playerSpawnPosition{0.0f, 0.0f, 0.0f};

    ChunksController() = default;
    ChunksController(const ChunksController& other)
        : Cloneable(other), chunkCount(other.chunkCount), chunkLength(other.chunkLength),
          playerSpawnPosition(other.playerSpawnPosition) {}

    // Replaces the road by copies of `chunkTemplate` (null: no road).
    void LoadChunks(const Runtime::GameObject* chunkTemplate);
    // The row back where it started.
    void ResetChunks();
    [[nodiscard]] glm::vec3 GetPlayerSpawnPosition() const { return playerSpawnPosition; }
    void CameraTypeChanged(CameraType type);
    // The transform the road keeps ahead of.
    void SetFollowed(Runtime::Transform* followed) { followed_ = followed; }

    [[nodiscard]] std::size_t ChunkCount() const { return chunks_.size(); }
    [[nodiscard]] const Runtime::GameObject* Chunk(std::size_t index) const { return chunks_[index].Get(); }

protected:
    void LateUpdate() override;

private:
    std::vector<Runtime::Ref<Runtime::GameObject>> chunks_;
    Runtime::Ref<Runtime::Transform> followed_;
};

} // namespace Game
