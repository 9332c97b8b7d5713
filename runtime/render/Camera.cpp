/*
 * Joins the lens maths of CameraProjection to a live camera object. The conversions read the
 * transform's position and rotation and the current device's screen size at the time of the call,
 * then forward to the base class, so nothing is cached and a moved camera or resized screen shows
 * at once. View takes a snapshot for drawing, and main looks a camera up in a world.
 */
#include "runtime/render/Camera.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Device.h"

namespace Runtime {

glm::vec2 Camera::ScreenSize() {
    const Device& device = CurrentDevice();
    return {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    // The base name has to be spelled out here and in the conversions below: the one-argument
    // overload in Camera hides the base version.
    return CameraProjection::WorldToScreenPoint(transform().position(), transform().rotation(), ScreenSize(),
                                                world);
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    return CameraProjection::WorldToViewportPoint(transform().position(), transform().rotation(),
                                                  ScreenSize(), world);
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    return CameraProjection::ScreenToWorldPoint(transform().position(), transform().rotation(), ScreenSize(),
                                                screen);
}

glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 viewport) const {
    return CameraProjection::ViewportToWorldPoint(transform().position(), transform().rotation(),
                                                  ScreenSize(), viewport);
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    return CameraProjection::ScreenPointToRay(transform().position(), transform().rotation(), ScreenSize(),
                                              screen);
}

Ray Camera::ViewportPointToRay(glm::vec2 viewport) const {
    return CameraProjection::ViewportPointToRay(transform().position(), transform().rotation(), ScreenSize(),
                                                viewport);
}

// Copies the values, so later changes to the camera do not reach a view already taken. `depth` is
// not copied; code that sorts by it has to read it from the camera.
CameraView Camera::View() const {
    CameraView view;
    view.projection = *this;
    view.position = transform().position();
    view.rotation = transform().rotation();
    view.clearFlags = clearFlags;
    view.backgroundColor = backgroundColor;
    view.cullingMask = cullingMask;
    view.overInterface = overInterface;
    return view;
}

// With several matches, the order of FindObjectsOfType decides. Callers must handle null, which
// also comes back when the tagged camera is disabled or its object inactive.
Camera* Camera::main(const World& world) {
    for (auto* camera : world.FindObjectsOfType<Camera>())
        if (camera->isActiveAndEnabled() && camera->gameObject().CompareTag("MainCamera"))
            return camera;
    return nullptr;
}

} // namespace Runtime
