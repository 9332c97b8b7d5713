#pragma once

#include "game/records/GameEnums.h"
#include "runtime/base/Event.h"

#include <glm/vec3.hpp>

namespace Game {

// The aim input as game code sees it: whether the finger is down, where the on-screen crosshair
// points, and every press with the finger's own screen position. The heads-up display's input
// area implements it; `NullGameInput` stands in where there is none (tests set its state).
class IGameInput {
public:
    virtual ~IGameInput() = default;

    // A finger is down or dragging.
    bool dragging = false;
    // Every pointer down, with the finger's screen position as (x, y, 0).
    Runtime::Event<glm::vec3> PointerDown;

    // The crosshair's screen position as (x, y, 0): where the aim ray goes through.
    [[nodiscard]] virtual glm::vec3 GetCurrentPoint() const = 0;
    // The crosshair back to its start and its default look.
    virtual void ResetMarker() = 0;
    // The crosshair's look: 0 default, 1 for "Mossberg500", 2 for "Tesla" and "Flamethrower".
    virtual void ChangeMarkerSprite(int sprite) = 0;
    // The camera changed view; the crosshair's lower limit follows it.
    virtual void CameraTypeChanged(CameraType cameraType, int cameraVariant) = 0;

protected:
    IGameInput() = default;
    IGameInput(const IGameInput&) : IGameInput() {}
    IGameInput& operator=(const IGameInput&) = delete;
};

// An input that does nothing on its own: the finger and the crosshair are what its holder sets.
class NullGameInput : public IGameInput {
public:
    glm::vec3 currentPoint{0.0f};

    [[nodiscard]] glm::vec3 GetCurrentPoint() const override { return currentPoint; }
    void ResetMarker() override {}
    void ChangeMarkerSprite(int /*sprite*/) override {}
    void CameraTypeChanged(CameraType /*cameraType*/, int /*cameraVariant*/) override {}
};

} // namespace Game
