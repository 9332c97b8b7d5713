#pragma once

#include "core/pools/ObjectPool.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/routines/Routine.h"
#include "runtime/tween/Tween.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Runtime {
class Camera;
class GameObject;
class ParticleSystem;
class Transform;
class World;
}

// Coins that burst from where a reward was shown and fly one after another to the top bar's coin
// counter. They are meshes filmed by their own camera, drawn over the interface; interface
// positions reach that camera's world through viewport coordinates.
namespace Game::UI {

class CurrencyObject;
using CurrencyPool = Velmora::ObjectPool<Runtime::Ref<CurrencyObject>>;

// One flying coin: bursts out, waits, flies to the target spinning, then goes back to its pool.
class CurrencyObject final : public Runtime::Cloneable<CurrencyObject> {
public:
    Runtime::Ref<Runtime::ParticleSystem> spawnParticles;
    Runtime::Ref<Runtime::Transform> model;
    glm::vec3 startRotation{0.0f, 90.0f, 0.0f};
    int maxRotations = 5;
    float rotationStep = 180.0f;
    glm::vec3 randomDirection{0.0f};

    // Returns the coin's whole animation time.
    float Play(int index, glm::vec3 startPosition, glm::vec3 endPosition, float startDelay, float spreadRange,
               float flightDelay, float flightTime, float spreadTime, float startScale, CurrencyPool* objectPool);
    [[nodiscard]] bool IsFlying() const { return sequence_ != nullptr; }

    void OnDestroy() override;

private:
    std::shared_ptr<Runtime::Sequence> sequence_;
};

// How many coins an amount shows: the last band with from <= count < to (band 0 when none holds
// it), the coins interpolated over that band and cut toward zero. A band whose `to` is not above
// its `from` counts as its start; bands beyond the shortest of the arrays are not looked at.
struct CoinBand {
    int band = 0;
    int coins = 0;
};
[[nodiscard]] CoinBand CoinsForAmount(std::int64_t count, const std::vector<glm::vec2>& amountRanges,
                                      const std::vector<glm::vec2>& particlesRanges,
                                      std::size_t spreadRangeCount);

class CurrencyAnimationController final : public Runtime::Cloneable<CurrencyAnimationController> {
public:
    // Coins are prepared this many a frame, so no frame makes many objects.
    static constexpr int kCoinsPerFrame = 5;

    unsigned int objectPoolSize = 20;
    Runtime::Ref<CurrencyObject> coinTemplate;
    Runtime::Ref<Runtime::Camera> animationCamera;
    Runtime::Ref<Runtime::Camera> uiCamera;
    float allSpreadTime = 0.5f;
    float flightTime = 0.6f;
    float spreadTime = 0.3f;
    Runtime::Ref<Runtime::Transform> defaultTarget;
    std::vector<glm::vec2> amountRanges;
    std::vector<glm::vec2> particlesRanges;
    std::vector<float> spreadRanges;

    CurrencyAnimationController() = default;
    CurrencyAnimationController(const CurrencyAnimationController& other);

    // Returns the time until the first coin arrives, 0 when none is launched.
    float Play(glm::vec3 startPosition, std::int64_t count, float timeDelay, float startScale);
    // Where the coins land, in the world the animation camera films.
    [[nodiscard]] glm::vec3 TargetPosition() const;
    // The sparks the counter gives off as its count grows, filmed with the coins.
    Runtime::Ref<Runtime::ParticleSystem> targetParticles;

    [[nodiscard]] CurrencyPool* objectPool() const { return objectPool_.get(); }
    // Coins made so far (tests: the pool fills a few a frame).
    [[nodiscard]] int createdCount() const { return createdCount_; }

    void Awake() override;

private:
    CurrencyObject* CreateObject();
    void DestroyObject(CurrencyObject* coin);
    [[nodiscard]] glm::vec3 TranslateParticlePosition(glm::vec3 position) const;
    // The screen of the target's canvas, whose points are pixels of it.
    [[nodiscard]] glm::vec2 OverlayScreen() const;
    Runtime::Routine PopulatePool();

    std::unique_ptr<CurrencyPool> objectPool_;
    int createdCount_ = 0;
};

// The game's coin flight: its own orthographic camera (drawn over the interface, filming only the
// coins, far from the road so no game camera sees them), a gold coin template, and the controller
// aimed at `target`, the counter's icon on an overlay canvas; with it the counter's sparks, a
// short burst of one reused system (a burst asked for while one runs carries on with it).
CurrencyAnimationController& BuildCurrencyAnimation(Runtime::World& world, Runtime::Transform& target);

} // namespace Game::UI
