#include "game/road/ChunksController.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"

#include <algorithm>

namespace Game {

void ChunksController::LoadChunks(const Runtime::GameObject* chunkTemplate) {
    for (auto& chunk : chunks_)
        if (chunk)
            Runtime::Destroy(chunk);
    chunks_.clear();
    if (chunkTemplate == nullptr)
        return;
    for (int i = 0; i < chunkCount; ++i) {
        Runtime::GameObject& chunk = gameObject().world().Instantiate(*chunkTemplate, &transform());
        chunk.SetActive(true);
        chunks_.emplace_back(&chunk);
    }
    ResetChunks();
}

void ChunksController::ResetChunks() {
    // Two chunks behind the spawn point, the rest ahead (towards -x).
    for (std::size_t i = 0; i < chunks_.size(); ++i)
        if (auto* chunk = chunks_[i].Get())
            chunk->transform().SetLocalPosition(
                {playerSpawnPosition.x + (2.0f - static_cast<float>(i)) * chunkLength, 0.0f, 0.0f});
}

void ChunksController::CameraTypeChanged(CameraType /*type*/) {}

void ChunksController::LateUpdate() {
    const Runtime::Transform* followed = followed_.Get();
    if (followed == nullptr || chunks_.empty())
        return;
    const float x = followed->position().x;
    for (;;) {
        // The rearmost chunk has the largest x.
        auto rear = std::max_element(chunks_.begin(), chunks_.end(), [](const auto& a, const auto& b) {
            return a.Get()->transform().localPosition().x < b.Get()->transform().localPosition().x;
        });
        auto front = std::min_element(chunks_.begin(), chunks_.end(), [](const auto& a, const auto& b) {
            return a.Get()->transform().localPosition().x < b.Get()->transform().localPosition().x;
        });
        if (!rear->Get() || rear->Get()->transform().localPosition().x < x + 2.0f * chunkLength)
            return;
        rear->Get()->transform().SetLocalPosition(front->Get()->transform().localPosition() -
                                                  glm::vec3(chunkLength, 0.0f, 0.0f));
    }
}

} // namespace Game
