#pragma once

#include "runtime/objects/Component.h"
#include "runtime/render/CameraProjection.h"
#include "runtime/render/RenderFrame.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace Runtime {

class World;

// A camera at its object's transform. Its screen is the device's (`CurrentDevice()`): the window's
// size, or the fixed virtual screen of a headless run, so the maths is the same in both.
class Camera final : public Cloneable<Camera>, public CameraProjection {
public:
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    float depth = 0.0f; // cameras draw from the lowest depth up
    // Drawn after the interface (the reward coins fly over the canvas).
    bool overInterface = false;

    [[nodiscard]] static glm::vec2 ScreenSize();
    [[nodiscard]] glm::vec4 pixelRect() const { return PixelRect(ScreenSize()); }
    [[nodiscard]] float aspect() const { return Aspect(ScreenSize()); }

    [[nodiscard]] glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    [[nodiscard]] glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    [[nodiscard]] glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    [[nodiscard]] glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
    [[nodiscard]] Ray ScreenPointToRay(glm::vec2 screen) const;
    [[nodiscard]] Ray ViewportPointToRay(glm::vec2 viewport) const;

    [[nodiscard]] CameraView View() const;

    // The first enabled camera on an active object tagged "MainCamera", or none.
    [[nodiscard]] static Camera* main(const World& world);
};

} // namespace Runtime
