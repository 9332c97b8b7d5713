/*
 * Looks up a chunk's decorations once on waking and then switches them by camera type.
 */
#include "game/road/Chunk.h"

#include "core/logging/Log.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"

namespace Game {

void Chunk::Awake() {
    for (const std::string& path : disableOnRightCameraPaths) {
        Runtime::Transform* found = transform().Find(path);
        if (found == nullptr) {
            Velmora::Log::Error("The road chunk '" + gameObject().name() + "' has no decoration '" + path + "'.");
            continue;
        }
        disableOnRightCamera.emplace_back(&found->gameObject());
    }
    // The copy constructor copies both lists, so a copy of a woken chunk has no paths left that
    // would add its decorations twice.
    disableOnRightCameraPaths.clear();
}

void Chunk::CameraTypeChanged(CameraType cameraType) {
    // Left hides them as Right does, whatever the list's name says.
    const bool show = cameraType != CameraType::Left && cameraType != CameraType::Right;
    for (auto& decoration : disableOnRightCamera)
        if (auto* object = decoration.Get())
            object->SetActive(show);
}

} // namespace Game
