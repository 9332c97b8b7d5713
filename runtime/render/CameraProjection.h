#pragma once

#include "runtime/base/Ray.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Runtime {

// The part of the screen a camera draws into, as fractions of the screen (origin bottom-left).
struct ViewportRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    bool operator==(const ViewportRect&) const = default;
};

// The lens of a camera and the maths between world, viewport and screen. The world is left-handed
// with y up and the camera looking along its local +z; screen points are pixels from the bottom-left
// corner of the screen, viewport points fractions of the camera's rectangle; the z of both is the
// distance in front of the camera in world units. The screen size is always passed in, so the same
// maths serves a window, an offscreen frame and a headless run against a fixed virtual screen.
struct CameraProjection {
    bool orthographic = false;
    float fieldOfView = 60.0f;     // vertical, degrees
    float orthographicSize = 5.0f; // half the vertical extent, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    ViewportRect rect;

    [[nodiscard]] glm::vec4 PixelRect(glm::vec2 screenSize) const; // x, y, width, height in pixels
    [[nodiscard]] float Aspect(glm::vec2 screenSize) const;
    // Clip space of OpenGL: x, y, z in [-1, 1] inside the frustum.
    [[nodiscard]] glm::mat4 ProjectionMatrix(float aspect) const;

    [[nodiscard]] static glm::mat4 WorldToCameraMatrix(glm::vec3 position, glm::quat rotation);

    [[nodiscard]] glm::vec3 WorldToViewportPoint(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                                 glm::vec3 world) const;
    [[nodiscard]] glm::vec3 WorldToScreenPoint(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                               glm::vec3 world) const;
    [[nodiscard]] glm::vec3 ViewportToWorldPoint(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                                 glm::vec3 viewport) const;
    [[nodiscard]] glm::vec3 ScreenToWorldPoint(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                               glm::vec3 screen) const;
    [[nodiscard]] glm::vec3 ScreenToViewportPoint(glm::vec2 screenSize, glm::vec3 screen) const;
    [[nodiscard]] glm::vec3 ViewportToScreenPoint(glm::vec2 screenSize, glm::vec3 viewport) const;
    // From the near plane through the point, direction of unit length.
    [[nodiscard]] Ray ViewportPointToRay(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                         glm::vec2 viewport) const;
    [[nodiscard]] Ray ScreenPointToRay(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                       glm::vec2 screen) const;
};

} // namespace Runtime
