#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/tween/Tween.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace Runtime {
class Camera;
class Transform;
}
namespace Runtime::UI {
class Canvas;
class RectTransform;
}
namespace Velmora::Localization {
class Label;
}
namespace Game {
class DestroyablePart;
}

namespace Game::UI {

// On-screen markers that follow points of the 3D scene. A marker's position is a screen point:
// the target's viewport point in the game camera, spread over the interface's screen (the
// interface camera). It is taken every physics step and, while game time stands still and no
// step runs, every frame, and the marker glides to it on real frame time, so markers keep
// following while a tutorial holds the game.
class UIMarker : public Runtime::Cloneable<UIMarker> {
public:
    static constexpr float kSmoothTime = 0.05f;

    UIMarker() = default;
    // A copy shares no animation with its original.
    UIMarker(const UIMarker& other)
        : Cloneable(other), mainTransform(other.mainTransform), currentTarget(other.currentTarget),
          cachedUiCamera(other.cachedUiCamera), cachedGameCamera(other.cachedGameCamera),
          currentVelocity(other.currentVelocity), currentTargetPosition(other.currentTargetPosition) {}

    // The marker's root, moved and scaled; the marker's own rectangle when not set.
    Runtime::Ref<Runtime::UI::RectTransform> mainTransform;
    Runtime::Ref<Runtime::Transform> currentTarget;
    Runtime::Ref<Runtime::UI::Canvas> cachedUiCamera;
    Runtime::Ref<Runtime::Camera> cachedGameCamera;
    glm::vec3 currentVelocity{0.0f};
    glm::vec3 currentTargetPosition{0.0f};

    // Forgets the target, hides the marker and stops its animations.
    virtual void DisableTarget();
    [[nodiscard]] glm::vec3 GetTargetPosition() const;
    [[nodiscard]] bool HasTarget() const { return currentTarget.Get() != nullptr; }

protected:
    void FixedUpdate() override;
    void Update() override;

    // Stores the target and cameras and shows the marker (after forgetting an earlier target).
    void Begin(Runtime::Transform& target, Runtime::UI::Canvas* uiCamera, Runtime::Camera* gameCamera);
    // `Begin`, then the root at scale 1 on the target's point; null without a root.
    Runtime::UI::RectTransform* BeginAtFullSize(Runtime::Transform& target, Runtime::UI::Canvas* uiCamera,
                                                Runtime::Camera* gameCamera);
    // Whether the marker goes idle this frame because of its target.
    [[nodiscard]] virtual bool TargetLost() const;
    [[nodiscard]] Runtime::UI::RectTransform* Root() const;
    [[nodiscard]] glm::vec3 ScreenPointOf(glm::vec3 worldPoint) const;
    void PlaceAt(glm::vec3 screenPoint);
    void KillAnimations();
    // Animations of this marker; killed with it and on `DisableTarget`.
    void Keep(std::shared_ptr<Runtime::Tween> tween) { animations_.push_back(std::move(tween)); }

private:
    std::vector<std::shared_ptr<Runtime::Tween>> animations_;
};

// A pooled marker over an enemy part or a grenade: what to shoot.
class UITarget final : public Runtime::Cloneable<UITarget, UIMarker> {
public:
    Runtime::Ref<Runtime::UI::RectTransform> innerTransform;
    bool animate = true;
    Runtime::Ref<Game::DestroyablePart> currentDestroyableTarget;

    void Show(Runtime::Transform& target, Runtime::UI::Canvas* uiCamera, Runtime::Camera* gameCamera);
    // Nothing for a part without a marker point (the marker keeps what it showed); otherwise on
    // that point, until the part is destroyed.
    void Show(Game::DestroyablePart& target, Runtime::UI::Canvas* uiCamera, Runtime::Camera* gameCamera);
    void DisableTarget() override;

protected:
    [[nodiscard]] bool TargetLost() const override;
};

// The marker that introduces the boss: it shrinks to half its size over 2.5 s.
class UIBossTarget final : public Runtime::Cloneable<UIBossTarget, UIMarker> {
public:
    void Show(Runtime::Transform& target, Runtime::UI::Canvas* uiCamera, Runtime::Camera* gameCamera);
};

// The "tap" marker over an incoming grenade; its owner hides it.
class UIGrenadeTarget final : public Runtime::Cloneable<UIGrenadeTarget, UIMarker> {
public:
    static constexpr const char* kTutorialKey = "tapToThrowBack";
    static constexpr const char* kShortKey = "tap";

    Runtime::Ref<Runtime::UI::RectTransform> innerTransform;
    Runtime::Ref<Velmora::Localization::Label> textLabel;

    void Show(Runtime::Transform& target, Runtime::UI::Canvas* uiCamera, Runtime::Camera* gameCamera,
              bool tutorial);

protected:
    [[nodiscard]] bool TargetLost() const override { return false; }
};

} // namespace Game::UI
