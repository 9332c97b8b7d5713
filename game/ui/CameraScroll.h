#pragma once

#include "runtime/objects/Ref.h"
#include "runtime/ui/EventHandlers.h"
#include "runtime/ui/UiBehaviour.h"

#include <glm/vec3.hpp>

#include <vector>

namespace Runtime {
class Camera;
class GameObject;
class World;
}

namespace VidoVire {

// Scrolls a camera up and down a level map by dragging, with inertia after the finger lifts. It
// sits on an interface rectangle that catches the pointer (an image with raycasts on) over the
// map; steps are measured in the camera's viewport (0..1), so the feel is the same on any screen.
// The camera stays between `minCameraPos` and `maxCameraPos`; inverted bounds are a scene error:
// it is logged once and the camera is left where it is.
class CameraScroll final : public Runtime::Cloneable<CameraScroll, Runtime::UI::UiBehaviour>,
                           public Runtime::UI::IPointerDownHandler,
                           public Runtime::UI::IPointerUpHandler,
                           public Runtime::UI::IBeginDragHandler,
                           public Runtime::UI::IDragHandler {
public:
    static constexpr std::size_t kMaxSteps = 20;
    static constexpr float kDecay = 0.92f;

    Runtime::Ref<Runtime::Camera> scrollCamera;
    float scrollSpeed = -1050.0f;
    float resetDragAt = 0.001f;
    float minCameraPos = 0.0f;
    float maxCameraPos = 0.0f;

    bool touch = false;
    float averageDragSpeed = 0.0f;
    glm::vec3 prevViewportPos{0.0f};
    glm::vec3 cameraPosition{0.0f};
    std::vector<float> averageSpeed;

    void OnPointerDown(Runtime::UI::PointerEventData& event) override;
    void OnBeginDrag(Runtime::UI::PointerEventData&) override {}
    void OnDrag(Runtime::UI::PointerEventData& event) override;
    void OnPointerUp(Runtime::UI::PointerEventData& event) override;
    // The inertia of one frame of `deltaTime` seconds while no finger is down; the frame's Update.
    void Advance(float deltaTime);
    // Moves the camera by `amount` along the map, within the bounds.
    void Move(float amount);

    [[nodiscard]] std::string_view TypeName() const override { return "CameraScroll"; }

protected:
    void Update() override;

private:
    [[nodiscard]] glm::vec3 ViewportOf(glm::vec2 screen) const;
    [[nodiscard]] bool BoundsValid();

    bool reportedBounds_ = false;
};

// The level map's test scene: a tall strip of numbered level markers, filmed from the front by
// its own camera ("LevelMapCamera") and scrolled by a full-screen `CameraScroll`
// ("LevelMapCanvas/Scroll"), whose numbers follow their markers on the screen.
struct LevelMapScene {
    static constexpr int kLevels = 30;
    static constexpr float kSpacing = 2.5f;

    Runtime::Camera* camera = nullptr;
    CameraScroll* scroll = nullptr;
    std::vector<Runtime::GameObject*> markers;
};
LevelMapScene BuildLevelMapScene(Runtime::World& world);

} // namespace VidoVire
