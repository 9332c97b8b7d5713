#pragma once

#include "runtime/render/CameraProjection.h"
#include "runtime/render/Mesh.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Runtime::UI {
class UiDrawList;
}

namespace Runtime {

// Everything a backend needs to draw one frame, gathered from the scene by the caller: plain values,
// so a frame can be built in a test without any scene and drawn by any backend. Colours are RGBA
// in [0, 1], drawn as given (no colour-space conversion), so a probe reads back what was asked for.

struct DirectionalLight {
    glm::vec3 direction{0.3f, -1.0f, 0.5f}; // the way the light travels
    glm::vec4 color{1.0f};
    float intensity = 1.0f;
};

// Linear fog over the distance from the camera.
struct FogSettings {
    bool enabled = false;
    glm::vec4 color{0.5f, 0.5f, 0.5f, 1.0f};
    float startDistance = 0.0f;
    float endDistance = 300.0f;
};

struct RenderSettings {
    glm::vec4 skyColor{0.19f, 0.30f, 0.47f, 1.0f};
    glm::vec4 ambientLight{0.35f, 0.35f, 0.35f, 1.0f};
    DirectionalLight light;
    bool lightEnabled = true;
    FogSettings fog;
};

enum class CameraClearFlags : int { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

struct CameraView {
    CameraProjection projection;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t cullingMask = 0xFFFFFFFFu; // bit n: objects on layer n are drawn
    bool overInterface = false;               // drawn after the interface, over it
};

struct MeshDraw {
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 localToWorld{1.0f};
    glm::vec4 color{1.0f}; // the material's colour with the renderer's tint applied
    bool lit = true;
    bool transparent = false;
    int layer = 0;
    // The outline highlight: a band of `outlineWidth` pixels drawn around the silhouette.
    bool outline = false;
    glm::vec4 outlineColor{1.0f};
    float outlineWidth = 3.0f;
};

// A polyline drawn as a band facing the camera.
struct LineDraw {
    std::vector<glm::vec3> points;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    bool loop = false;
    int layer = 0;
};

// A particle: a square of `size` world units facing the camera.
struct BillboardDraw {
    glm::vec3 position{0.0f};
    float size = 1.0f;
    glm::vec4 color{1.0f};
    int layer = 0;
};

struct RenderFrame {
    RenderSettings settings;
    std::vector<CameraView> cameras; // drawn in order, later ones over earlier ones
    std::vector<MeshDraw> meshes;
    std::vector<LineDraw> lines;
    std::vector<BillboardDraw> billboards;
    const UI::UiDrawList* ui = nullptr; // screen space, drawn last over the whole screen
};

} // namespace Runtime
