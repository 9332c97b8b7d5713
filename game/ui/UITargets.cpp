/*
 * Places markers on the interface over points of the 3D scene and animates them. A Show call goes
 * through Begin, which drops the earlier target, stores the new one with its cameras and activates
 * the object. From then on FixedUpdate refreshes the wanted screen point and Update glides the
 * root towards it, or hides the marker once TargetLost says so. The subclasses differ in their
 * tweens and in what counts as a lost target.
 */
#include "game/ui/UITargets.h"

#include "game/actors/DestroyablePart.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Camera.h"
#include "runtime/time/Time.h"
#include "runtime/tween/SmoothDamp.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "game/ui/UiGeometry.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace Game::UI {

Runtime::UI::RectTransform* UIMarker::Root() const {
    if (auto* root = mainTransform.Get())
        return root;
    return gameObject().GetComponent<Runtime::UI::RectTransform>();
}

// Viewport coordinates run from 0 to 1, so (0.5, 0.25) on a 1080 by 1920 screen gives (540, 480);
// depth is dropped. Without a game camera the last known point is returned and the marker stays
// where it was heading.
glm::vec3 UIMarker::ScreenPointOf(glm::vec3 worldPoint) const {
    const auto* game = cachedGameCamera.Get();
    if (game == nullptr)
        return currentTargetPosition;
    const glm::vec3 viewport = game->WorldToViewportPoint(worldPoint);
    const auto* canvas = cachedUiCamera.Get();
    const glm::vec2 screen = canvas != nullptr ? canvas->ScreenSize() : Runtime::Camera::ScreenSize();
    return {viewport.x * screen.x, viewport.y * screen.y, 0.0f};
}

glm::vec3 UIMarker::GetTargetPosition() const {
    const auto* target = currentTarget.Get();
    return target != nullptr ? ScreenPointOf(target->position()) : currentTargetPosition;
}

void UIMarker::PlaceAt(glm::vec3 screenPoint) {
    if (auto* root = Root())
        PlaceAtScreenPoint(*root, glm::vec2(screenPoint));
}

void UIMarker::KillAnimations() {
    for (const auto& tween : animations_)
        tween->Kill();
    animations_.clear();
}

void UIMarker::DisableTarget() {
    currentTarget = nullptr;
    gameObject().SetActive(false);
    KillAnimations();
}

// DisableTarget is virtual, so a subclass clears its own target state here too. Anything a Show
// stores before calling Begin may be wiped. The zeroed velocity keeps the last glide from carrying
// over.
void UIMarker::Begin(Runtime::Transform& target, Runtime::UI::Canvas* uiCamera, Runtime::Camera* gameCamera) {
    DisableTarget();
    currentTarget = &target;
    cachedUiCamera = uiCamera;
    cachedGameCamera = gameCamera;
    currentVelocity = glm::vec3(0.0f);
    gameObject().SetActive(true);
}

Runtime::UI::RectTransform* UIMarker::BeginAtFullSize(Runtime::Transform& target, Runtime::UI::Canvas* uiCamera,
                                                      Runtime::Camera* gameCamera) {
    Begin(target, uiCamera, gameCamera);
    auto* root = Root();
    if (root == nullptr)
        return nullptr;
    // An earlier tween may have left the root at another scale, such as 0.5 after the boss
    // marker's shrink.
    root->scale = glm::vec2(1.0f);
    currentTargetPosition = GetTargetPosition();
    // Placed at once, without smoothing, so a reused marker does not slide in from its previous
    // target.
    PlaceAt(currentTargetPosition);
    return root;
}

bool UIMarker::TargetLost() const {
    const auto* target = currentTarget.Get();
    return target == nullptr || !target->gameObject().activeInHierarchy();
}

void UIMarker::FixedUpdate() {
    if (HasTarget())
        currentTargetPosition = GetTargetPosition();
}

void UIMarker::Update() {
    if (TargetLost()) {
        DisableTarget();
        return;
    }
    // Reached without a target when a subclass's TargetLost does not test for one, as in
    // UIGrenadeTarget; the marker then stays visible and still.
    if (!HasTarget())
        return;
    if (Runtime::Time::timeScale() <= 0.0f)
        currentTargetPosition = GetTargetPosition();
    auto* root = Root();
    if (root == nullptr)
        return;
    // Starts from where the root really is, while currentVelocity carries the speed from frame to
    // frame.
    const glm::vec3 current(Game::UI::ScreenPointOf(*root), 0.0f);
    PlaceAt(Runtime::SmoothDamp(current, currentTargetPosition, currentVelocity, kSmoothTime,
                                Runtime::Time::unscaledDeltaTime()));
}

void UITarget::Show(Runtime::Transform& target, Runtime::UI::Canvas* uiCamera, Runtime::Camera* gameCamera) {
    auto* root = BeginAtFullSize(target, uiCamera, gameCamera);
    if (root == nullptr)
        return;
    if (!animate)
        return;
    // The root swings between scale 1 and 0.8, one second each way, until the tween is killed.
    auto pulse = TweenRectScale(*root, glm::vec2(0.8f), 1.0f);
    pulse->SetEase(Runtime::Ease::InOutCubic).SetLoops(-1, Runtime::LoopType::Yoyo);
    Keep(pulse);
    if (auto* inner = innerTransform.Get()) {
        inner->scale = glm::vec2(3.0f);
        auto shrink = TweenRectScale(*inner, glm::vec2(1.0f), 0.5f);
        shrink->SetEase(Runtime::Ease::OutCubic);
        Keep(shrink);
        auto turn = Runtime::TweenEngine::Current().To<float>(
            [inner] { return inner->rotationZ; }, [inner](const float& value) { inner->rotationZ = value; }, 180.0f,
            0.5f);
        turn->SetTarget(*inner).SetEase(Runtime::Ease::OutCubic);
        Keep(turn);
    }
}

void UITarget::Show(Game::DestroyablePart& target, Runtime::UI::Canvas* uiCamera, Runtime::Camera* gameCamera) {
    Runtime::Transform* point = target.transformForUiTarget.Get();
    if (point == nullptr)
        return;
    Show(*point, uiCamera, gameCamera);
    // Must follow the inner Show, whose Begin clears this field through DisableTarget; set
    // earlier, it would be lost and the part's destruction would go unnoticed.
    currentDestroyableTarget = &target;
}

void UITarget::DisableTarget() {
    currentTarget = nullptr;
    currentDestroyableTarget = nullptr;
    gameObject().SetActive(false);
    // Show keeps tweens only when animate is set, so the same flag guards the kill; do not change
    // it while the marker is shown.
    if (animate)
        KillAnimations();
}

bool UITarget::TargetLost() const {
    const auto* part = currentDestroyableTarget.Get();
    // A destroyed part ends the marker even while its object is still active. After a Show on a
    // plain transform the part is null and only the base test counts.
    return UIMarker::TargetLost() || (part != nullptr && part->IsDestroyed());
}

void UIBossTarget::Show(Runtime::Transform& target, Runtime::UI::Canvas* uiCamera, Runtime::Camera* gameCamera) {
    auto* root = BeginAtFullSize(target, uiCamera, gameCamera);
    if (root == nullptr)
        return;
    // Linear from 1 to 0.5, so the scale is 0.75 after 1.25 s.
    auto shrink = TweenRectScale(*root, glm::vec2(0.5f), 2.5f);
    shrink->SetEase(Runtime::Ease::Linear);
    Keep(shrink);
}

void UIGrenadeTarget::Show(Runtime::Transform& target, Runtime::UI::Canvas* uiCamera, Runtime::Camera* gameCamera,
                           bool tutorial) {
    Begin(target, uiCamera, gameCamera);
    if (auto* label = textLabel.Get())
        label->SetText(tutorial ? kTutorialKey : kShortKey);
    // The body carries the grenade between physics steps, so its position is where it really is.
    const auto* body = target.gameObject().GetComponentInParent<Runtime::Rigidbody>(true);
    // Only this first placement reads the body; later updates follow the target's transform.
    currentTargetPosition = ScreenPointOf(body != nullptr ? body->position() : target.position());
    PlaceAt(currentTargetPosition);
    if (auto* inner = innerTransform.Get()) {
        inner->scale = glm::vec2(1.0f);
        auto pulse = TweenRectScale(*inner, glm::vec2(1.4f), 0.5f);
        // Runs on unscaled time, so the inner part keeps pulsing between 1 and 1.4 while game time
        // is frozen.
        pulse->SetEase(Runtime::Ease::Linear).SetLoops(-1, Runtime::LoopType::Yoyo).SetUnscaled();
        Keep(pulse);
    }
}

} // namespace Game::UI
