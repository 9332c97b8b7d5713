/*
 * Converts points between world, viewport and screen and builds the matrices for it. World points
 * go through the camera and projection matrices to viewport fractions, then through PixelRect to
 * pixels; the way back undoes the lens with plain trigonometry instead of inverting a matrix. Both
 * directions must agree on the field of view, orthographic size and aspect, so a change to one
 * needs the same change in the other.
 */
#include "runtime/render/CameraProjection.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace Runtime {

glm::vec4 CameraProjection::PixelRect(glm::vec2 screenSize) const {
    // The rectangle is clamped to the screen, as a camera never draws outside it.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    // The far edges are clamped, not the width, so a rectangle hanging off the left loses the
    // hidden part: x -0.25 with width 0.75 on a 1000-pixel screen gives 0 to 500.
    const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f),
                y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    return {x0 * screenSize.x, y0 * screenSize.y, (x1 - x0) * screenSize.x, (y1 - y0) * screenSize.y};
}

float CameraProjection::Aspect(glm::vec2 screenSize) const {
    const glm::vec4 pixels = PixelRect(screenSize);
    // An empty rectangle gives 1, which keeps a zero or a division by zero out of the projection.
    return pixels.w > 0.0f && pixels.z > 0.0f ? pixels.z / pixels.w : 1.0f;
}

glm::mat4 CameraProjection::ProjectionMatrix(float aspect) const {
    // A perspective near plane of 0 would flatten the depth range, and equal planes would divide
    // by zero.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-4f);
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearPlane, farPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

glm::mat4 CameraProjection::WorldToCameraMatrix(glm::vec3 position, glm::quat rotation) {
    // This is the inverse of the camera's placement: move the eye to the origin first, then undo
    // the rotation. The conjugate is the inverse only for a unit quaternion, hence the normalize.
    return glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) *
           glm::translate(glm::mat4(1.0f), -position);
}

glm::vec3 CameraProjection::WorldToViewportPoint(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                                 glm::vec3 world) const {
    const glm::vec4 view = WorldToCameraMatrix(position, rotation) * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(Aspect(screenSize)) * view;
    // A point in the camera's plane has no image; keep it finite rather than infinite.
    const float w = std::abs(clip.w) < 1e-6f ? std::copysign(1e-6f, clip.w) : clip.w;
    // The z is the distance along the view direction, not clip depth, so it is negative behind the
    // camera. With a 90 degree field, aspect 1 and an unrotated camera at the origin, world (1, 0,
    // 2) gives (0.75, 0.5, 2).
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

glm::vec3 CameraProjection::ViewportToScreenPoint(glm::vec2 screenSize, glm::vec3 viewport) const {
    const glm::vec4 pixels = PixelRect(screenSize);
    return {pixels.x + viewport.x * pixels.z, pixels.y + viewport.y * pixels.w, viewport.z};
}

glm::vec3 CameraProjection::ScreenToViewportPoint(glm::vec2 screenSize, glm::vec3 screen) const {
    const glm::vec4 pixels = PixelRect(screenSize);
    // A rectangle without width or height maps to 0 instead of dividing by zero. For the right
    // half of a 1000 by 500 screen, pixel (750, 250) becomes (0.5, 0.5).
    return {pixels.z > 0.0f ? (screen.x - pixels.x) / pixels.z : 0.0f,
            pixels.w > 0.0f ? (screen.y - pixels.y) / pixels.w : 0.0f, screen.z};
}

glm::vec3 CameraProjection::WorldToScreenPoint(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                               glm::vec3 world) const {
    return ViewportToScreenPoint(screenSize, WorldToViewportPoint(position, rotation, screenSize, world));
}

glm::vec3 CameraProjection::ViewportToWorldPoint(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                                 glm::vec3 viewport) const {
    // In camera space a viewport point at distance z lies on the line through the eye (perspective)
    // or straight ahead of the near plane (orthographic).
    const float ndcX = viewport.x * 2.0f - 1.0f, ndcY = viewport.y * 2.0f - 1.0f;
    glm::vec3 local;
    if (orthographic) {
        local = {ndcX * orthographicSize * Aspect(screenSize), ndcY * orthographicSize, viewport.z};
    } else {
        const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f);
        // The offset grows with distance, so viewport (0.75, 0.5, 2) in a 90 degree square view
        // gives back local (1, 0, 2). At z 0 every viewport point falls on the camera's position.
        local = {ndcX * halfHeight * Aspect(screenSize) * viewport.z, ndcY * halfHeight * viewport.z,
                 viewport.z};
    }
    return position + glm::normalize(rotation) * local;
}

glm::vec3 CameraProjection::ScreenToWorldPoint(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                               glm::vec3 screen) const {
    return ViewportToWorldPoint(position, rotation, screenSize, ScreenToViewportPoint(screenSize, screen));
}

Ray CameraProjection::ViewportPointToRay(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                         glm::vec2 viewport) const {
    // Two depths on the same viewport point define the ray, which covers both lenses: perspective
    // rays spread out, orthographic ones run parallel.
    const glm::vec3 nearPoint =
        ViewportToWorldPoint(position, rotation, screenSize, {viewport, nearClipPlane});
    const glm::vec3 farPoint = ViewportToWorldPoint(position, rotation, screenSize, {viewport, farClipPlane});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Ray CameraProjection::ScreenPointToRay(glm::vec3 position, glm::quat rotation, glm::vec2 screenSize,
                                       glm::vec2 screen) const {
    // The z of 0 is a filler; ViewportPointToRay puts in the clip distances itself.
    const glm::vec3 viewport = ScreenToViewportPoint(screenSize, {screen, 0.0f});
    return ViewportPointToRay(position, rotation, screenSize, {viewport.x, viewport.y});
}

} // namespace Runtime
