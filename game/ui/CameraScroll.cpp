/*
 * Turns vertical pointer drags into camera movement along a level map, and builds a scene to try
 * it in. Pointer down stores a starting point, each drag event moves the camera and records its
 * step, and pointer up averages the recorded steps into a speed that the per-frame update then
 * spends and decays. The touch flag keeps the two sources of movement apart: while it is set, only
 * drags move the camera. Both go through one move function that applies the bounds.
 */
#include "game/ui/CameraScroll.h"

#include "core/logging/Log.h"
#include "game/ui/UiBuild.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace VidoVire {

// Subtracts the camera rectangle's origin (x, y) and divides by its size (z, w): with origin 0 and
// height 1920, a pointer at y 480 gives 0.25. The result isn't clamped, so points outside the
// rectangle fall below 0 or above 1. A missing camera or a zero size gives 0 instead of a division
// by zero.
glm::vec3 CameraScroll::ViewportOf(glm::vec2 screen) const {
    const Runtime::Camera* camera = scrollCamera.Get();
    if (camera == nullptr)
        return glm::vec3(0.0f);
    const glm::vec4 rect = camera->pixelRect();
    const auto axis = [](float at, float origin, float size) { return size != 0.0f ? (at - origin) / size : 0.0f; };
    return {axis(screen.x, rect.x, rect.z), axis(screen.y, rect.y, rect.w), 0.0f};
}

void CameraScroll::OnPointerDown(Runtime::UI::PointerEventData& event) {
    // Without this, the first drag step would be measured from where the previous gesture ended
    // and the camera would jump.
    prevViewportPos = ViewportOf(event.position);
    touch = true;
}

void CameraScroll::OnDrag(Runtime::UI::PointerEventData& event) {
    const glm::vec3 viewport = ViewportOf(event.position);
    const float step = viewport.y - prevViewportPos.y;
    // The raw step is stored, before time and scrollSpeed are applied, because Advance applies
    // both itself.
    averageSpeed.push_back(step);
    // With the default scrollSpeed of -1050, a step of 0.01 in a 0.02 second frame moves the
    // camera by -0.21, so a positive step lowers it.
    Move(step * Runtime::Time::deltaTime() * scrollSpeed);
    // The check follows the push, so the 21st step drops the oldest and the average covers the
    // latest 20 at most.
    if (averageSpeed.size() > kMaxSteps)
        averageSpeed.erase(averageSpeed.begin());
    prevViewportPos = viewport;
}

void CameraScroll::OnPointerUp(Runtime::UI::PointerEventData&) {
    touch = false;
    // A tap without a drag has no steps, so it sets the speed to 0 and ends any glide still
    // running.
    averageDragSpeed = averageSpeed.empty()
                           ? 0.0f
                           : std::accumulate(averageSpeed.begin(), averageSpeed.end(), 0.0f) /
                                 static_cast<float>(averageSpeed.size());
    // Keeps this gesture's steps out of the next one's average.
    averageSpeed.clear();
}

void CameraScroll::Update() { Advance(Runtime::Time::deltaTime()); }

void CameraScroll::Advance(float deltaTime) {
    if (touch)
        return;
    if (std::abs(averageDragSpeed) > resetDragAt) {
        Move(averageDragSpeed * deltaTime * scrollSpeed);
        // The decay is applied per call, not per second. A speed of 0.01 with the default
        // threshold of 0.001 moves the camera for 28 calls and is zeroed on the 29th.
        averageDragSpeed *= kDecay;
    } else {
        averageDragSpeed = 0.0f;
    }
}

bool CameraScroll::BoundsValid() {
    // Equal bounds are valid and pin the camera to one height. Move relies on this check because
    // std::clamp is undefined when the lower bound exceeds the upper.
    if (minCameraPos <= maxCameraPos)
        return true;
    if (!reportedBounds_) {
        reportedBounds_ = true;
        Velmora::Log::Error("CameraScroll on '" + gameObject().name() + "': minCameraPos " +
                            std::to_string(minCameraPos) + " is above maxCameraPos " + std::to_string(maxCameraPos) +
                            "; the camera does not scroll.");
    }
    return false;
}

void CameraScroll::Move(float amount) {
    Runtime::Camera* camera = scrollCamera.Get();
    if (camera == nullptr || !BoundsValid())
        return;
    // Starts from the camera's actual height, so a height set elsewhere is carried on from, then
    // limited to the bounds.
    const float height = std::clamp(camera->transform().position().y + amount, minCameraPos, maxCameraPos);
    // Only the height comes from the camera; x is taken from cameraPosition and z is fixed at -10,
    // replacing whatever the transform held.
    const glm::vec3 placed{cameraPosition.x, height, -10.0f};
    camera->transform().SetPosition(placed);
    cameraPosition = placed;
}

namespace {

// Keeps each number over its marker as the camera moves.
class LevelMapNumbers final : public Runtime::Cloneable<LevelMapNumbers> {
public:
    Runtime::Ref<Runtime::Camera> camera;
    std::vector<std::pair<Runtime::Ref<Runtime::GameObject>, Runtime::Ref<Runtime::UI::RectTransform>>> numbers;

protected:
    void LateUpdate() override {
        const Runtime::Camera* shown = camera.Get();
        if (shown == nullptr)
            return;
        for (auto& [marker, label] : numbers) {
            const Runtime::GameObject* at = marker.Get();
            Runtime::UI::RectTransform* rect = label.Get();
            // Skips just this pair when either reference is empty, so the remaining numbers still
            // follow their markers.
            if (at == nullptr || rect == nullptr)
                continue;
            const glm::vec3 viewport = shown->WorldToViewportPoint(at->transform().position());
            // Setting both anchors to the same point makes the label follow a position without
            // stretching; the depth in the viewport point is dropped.
            rect->layout.anchorMin = rect->layout.anchorMax = glm::vec2(viewport);
        }
    }
};

} // namespace

// The returned pointers don't own anything: the objects belong to the world, so the result is
// usable only while they exist there.
LevelMapScene BuildLevelMapScene(Runtime::World& world) {
    LevelMapScene scene;
    Runtime::GameObject& cameraObject = world.CreateGameObject("LevelMapCamera");
    cameraObject.transform().SetPosition({0.0f, 0.0f, -10.0f});
    auto& camera = cameraObject.AddComponent<Runtime::Camera>();
    camera.clearFlags = Runtime::CameraClearFlags::SolidColor;
    camera.backgroundColor = {0.16f, 0.42f, 0.22f, 1.0f};
    camera.orthographic = true;
    camera.orthographicSize = 6.0f;
    scene.camera = &camera;

    // The road up the map: markers weave left and right, every fifth one a larger gold stop.
    for (int level = 0; level < LevelMapScene::kLevels; ++level) {
        // The index starts at 0 but names start at 1, so index 4 is "Level5", the first milestone.
        const bool milestone = (level + 1) % 5 == 0;
        Runtime::GameObject& marker =
            Runtime::CreatePrimitive(world, Runtime::PrimitiveType::Sphere, "Level" + std::to_string(level + 1));
        // The x positions repeat every four markers as 0, 1.6, 0, -1.6.
        const float x = level % 4 == 1 ? 1.6f : level % 4 == 3 ? -1.6f : 0.0f;
        marker.transform().SetPosition({x, static_cast<float>(level) * LevelMapScene::kSpacing, 0.0f});
        marker.transform().SetLocalScale(glm::vec3(milestone ? 1.6f : 1.1f));
        auto& renderer = *marker.GetComponent<Runtime::MeshRenderer>();
        renderer.material().color = milestone ? glm::vec4{0.98f, 0.78f, 0.18f, 1.0f} : glm::vec4{0.9f, 0.3f, 0.25f, 1.0f};
        renderer.material().lit = false;
        scene.markers.push_back(&marker);
    }

    // Reuses an event system already in the world and creates one only when the search finds none.
    if (world.FindObjectOfType<Runtime::UI::EventSystem>(true) == nullptr)
        world.CreateGameObject("EventSystem").AddComponent<Runtime::UI::EventSystem>();
    Runtime::GameObject& canvasObject = Runtime::UI::CreateUiObject(world, "LevelMapCanvas");
    auto& canvas = canvasObject.AddComponent<Runtime::UI::Canvas>();
    canvas.scaleMode = Runtime::UI::ScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1080.0f, 1920.0f};
    canvas.matchWidthOrHeight = 0.5f;
    Runtime::GameObject& area = Game::UI::Build::Panel(canvasObject, "Scroll", {0.0f, 0.0f}, {1.0f, 1.0f},
                                                       {0.0f, 0.0f, 0.0f, 0.0f});
    auto& scroll = area.AddComponent<CameraScroll>();
    scroll.scrollCamera = Runtime::Ref<Runtime::Camera>(&camera);
    scroll.minCameraPos = 0.0f;
    // The last marker's height, 29 * 2.5 = 72.5; with the lower bound of 0, the camera's range
    // runs exactly from the first marker to the last.
    scroll.maxCameraPos = static_cast<float>(LevelMapScene::kLevels - 1) * LevelMapScene::kSpacing;
    scene.scroll = &scroll;

    auto& numbers = canvasObject.AddComponent<LevelMapNumbers>();
    numbers.camera = Runtime::Ref<Runtime::Camera>(&camera);
    for (std::size_t i = 0; i < scene.markers.size(); ++i) {
        Runtime::GameObject& label = Runtime::UI::CreateUiObject(canvasObject, "Number" + std::to_string(i + 1));
        auto& rect = Runtime::UI::RectOf(label);
        rect.layout.sizeDelta = {120.0f, 60.0f};
        auto& text = Game::UI::Build::Label(label, "Label", std::to_string(i + 1), 64.0f);
        // Keeps the number from taking the pointer, so a drag that starts on it can still reach
        // the scroll panel.
        text.raycastTarget = false;
        // Pairs by index: label i + 1 follows markers[i], which holds that level because the
        // markers were added in order.
        numbers.numbers.emplace_back(Runtime::Ref<Runtime::GameObject>(scene.markers[i]),
                                     Runtime::Ref<Runtime::UI::RectTransform>(&rect));
    }
    return scene;
}

} // namespace VidoVire
