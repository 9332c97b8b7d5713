/*
 * Keeps a strip of road pieces under a moving reference by sending the rear piece to the far end.
 * Loading checks the template, replaces the strip and lets ResetChunks place it; Update then
 * shifts one piece at a time. The order of `chunks` is shared state: the front entry is the one
 * with the largest x, and the spawn point, the shop camera and the shift test are read from it.
 */
#include "game/road/ChunksController.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "game/records/GameEnums.h"
#include "game/road/Chunk.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"

#include <algorithm>
#include <cmath>

namespace Game {

void ChunksController::LoadChunks(std::string_view templatePath) {
    // `loadedPath_` is set only once a template has passed the checks, so a path that failed is
    // tried again on the next call.
    if (!loadedPath_.empty() && templatePath == loadedPath_)
        return;
    LoadChunks(Velmora::Engine::SceneObjectTemplates::Load(templatePath), templatePath);
}

void ChunksController::LoadChunks(const Runtime::GameObject* chunkTemplate, std::string_view templatePath) {
    const std::string path = templatePath.empty() && chunkTemplate != nullptr ? chunkTemplate->name()
                                                                               : std::string(templatePath);
    if (chunkTemplate == nullptr) {
        Velmora::Log::Error("The road chunk template '" + path + "' does not load; the road stays as it was.");
        return;
    }
    const Chunk* look = chunkTemplate->GetComponent<Chunk>();
    // The negated comparison also turns away NaN, which is not greater than 0. These checks stand
    // before the old strip is destroyed, so a bad template leaves the road whole.
    if (look == nullptr || !(look->width > 0.0f) || !std::isfinite(look->width)) {
        Velmora::Log::Error("The road chunk template '" + path +
                            (look == nullptr ? "' has no Game.Chunk" : "' has a width that is not a positive number") +
                            "; the road stays as it was.");
        return;
    }
    for (auto& chunk : chunks)
        if (auto* object = chunk.Get())
            Runtime::Destroy(&object->gameObject());
    chunks.clear();
    loadedPath_ = path;
    const int count = std::max(chunksCount, 0);
    for (int i = 0; i < count; ++i) {
        Runtime::GameObject& object = gameObject().world().Instantiate(*chunkTemplate, &transform(), true);
        object.SetActive(true);
        chunks.emplace_back(object.GetComponent<Chunk>());
    }
    // A probe transform set beforehand wins over the one taken from `reflectionProbe`.
    if (!reflectionProbeTransform && reflectionProbe)
        reflectionProbeTransform = &reflectionProbe.Get()->transform();
    reflectionTexture = look->reflectionProbe;
    Runtime::RenderSettings& settings = gameObject().world().renderSettings();
    settings.fog.color = look->fogColor;
    settings.skyColor = look->skyBox;
    ResetChunks();
}

void ChunksController::ResetChunks() {
    Chunk* previous = nullptr;
    for (auto& entry : chunks) {
        Chunk* chunk = entry.Get();
        if (chunk == nullptr)
            continue;
        if (previous == nullptr) {
            chunk->transform().SetPosition(startPosition);
        } else {
            const glm::vec3 at = previous->transform().position();
            // Centres lie half of both widths apart, so neighbours touch edge to edge: from x = 0
            // with width 40 they go to 0, -40, -80.
            chunk->transform().SetPosition({at.x - (previous->width / 2.0f + chunk->width / 2.0f), at.y, at.z});
        }
        previous = chunk;
    }
    if (auto* probe = reflectionProbeTransform.Get()) {
        glm::vec3 at = probe->position();
        at.x = 0.0f;
        probe->SetPosition(at);
    }
}

Chunk* ChunksController::First() const { return chunks.empty() ? nullptr : chunks.front().Get(); }

glm::vec3 ChunksController::GetPlayerSpawnPosition() const {
    if (const Chunk* first = First())
        return first->playerSpawnPosition;
    Velmora::Log::Error("The road has no chunks; the player starts at the road's start position.");
    return startPosition;
}

CameraType ChunksController::GetShopCameraType() const {
    const Chunk* first = First();
    return first != nullptr ? first->shopCameraType : CameraType::Left;
}

int ChunksController::GetShopCameraVariant() const {
    const Chunk* first = First();
    return first != nullptr ? first->shopCameraVariant : 0;
}

void ChunksController::CameraTypeChanged(CameraType cameraType) {
    for (auto& entry : chunks)
        if (auto* chunk = entry.Get())
            chunk->CameraTypeChanged(cameraType);
}

const Runtime::GameObject* ChunksController::ChunkObject(std::size_t index) const {
    const Chunk* chunk = index < chunks.size() ? chunks[index].Get() : nullptr;
    return chunk != nullptr ? &chunk->gameObject() : nullptr;
}

void ChunksController::Update() {
    Chunk* first = First();
    const Runtime::Transform* reference = referenceTransform.Get();
    if (first == nullptr || reference == nullptr)
        return;
    const glm::vec3 at = first->transform().position();
    // Width 40 and offset 10 with the first chunk at x = 0 put the limit at -30, so the chunk
    // moves once the reference is below that. The negated test also leaves the road alone when a
    // coordinate is NaN.
    if (!(reference->position().x < at.x - first->width / 2.0f - offset))
        return;
    const Chunk* last = chunks.back().Get();
    // A strip of one chunk has no end to move to.
    if (last == nullptr || last == first)
        return;
    const float step = last->width / 2.0f + first->width / 2.0f;
    const glm::vec3 end = last->transform().position();
    first->transform().SetPosition({end.x - step, end.y, end.z});
    // The rotation keeps the list in road order, on which First and the next shift depend. Seven
    // chunks of width 40 from x = 0 end at -240, so the moved one lands at -280.
    std::rotate(chunks.begin(), chunks.begin() + 1, chunks.end());
    if (auto* probe = reflectionProbeTransform.Get())
        probe->SetPosition(probe->position() - glm::vec3(step, 0.0f, 0.0f));
}

} // namespace Game
