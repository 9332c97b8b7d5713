/*
 * Holds what thrown and launched projectiles share: filling in missing parts, a timed removal, the
 * explosion and a sweep for contacts missed between physics steps. PrepareExplosive readies the
 * references that PlayExplosion later receives. DestroyAfter only stores a deadline, which Update
 * carries out, so a derived class overriding Update has to call this one.
 */
#include "game/weapons/Projectile.h"

#include "core/Core.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ContactListener.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TransformTweens.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace Game {

// Lengths below 1e-6, NaN and overflow to infinity give the fallback, which is returned as it is,
// not normalized.
glm::vec3 NormalizedOr(glm::vec3 v, glm::vec3 fallback) {
    const float length = glm::length(v);
    if (!std::isfinite(length) || length < 1e-6f)
        return fallback;
    return v / length;
}

void Projectile::SetData(float /*damage*/, glm::vec3 /*target*/, CameraType /*cameraType*/,
                         EncounterType /*encounterType*/) {}

// A later call replaces the earlier deadline: launched at 10 it would go at 15, but exploding at
// 11 moves that to 16.
void Projectile::DestroyAfter(float seconds) { destroyTime_ = Runtime::Time::time() + seconds; }

void Projectile::Update() {
    if (destroyTime_ >= 0.0 && Runtime::Time::time() >= destroyTime_) {
        // Cleared first so the removal is requested once.
        destroyTime_ = -1.0;
        Runtime::Destroy(&gameObject());
    }
}

// The references are filled in place, and those already set are kept. Children that are not found
// leave theirs empty.
void Projectile::PrepareExplosive(Runtime::Ref<Runtime::Rigidbody>& body, float radius,
                                  Runtime::Ref<Runtime::GameObject>& model,
                                  Runtime::Ref<Runtime::ParticleSystem>& normalEffect,
                                  Runtime::Ref<Runtime::ParticleSystem>& waterEffect) {
    if (!body) {
        body = gameObject().GetComponent<Runtime::Rigidbody>();
        if (!body)
            body = &gameObject().AddComponent<Runtime::Rigidbody>();
    }
    if (gameObject().GetComponent<Runtime::Collider>() == nullptr)
        gameObject().AddComponent<Runtime::SphereCollider>().SetRadius(radius);
    if (!model)
        if (auto* found = transform().Find("Model"))
            model = &found->gameObject();
    if (!normalEffect)
        normalEffect = Child<Runtime::ParticleSystem>("Explosion");
    if (!waterEffect)
        waterEffect = Child<Runtime::ParticleSystem>("WaterExplosion");
    if (!transformForUiTarget)
        transformForUiTarget = transform().Find("UiTarget");
}

void Projectile::PlayExplosion(Runtime::Rigidbody* body, Runtime::GameObject* model,
                               Runtime::ParticleSystem* normalEffect, Runtime::ParticleSystem* waterEffect,
                               const std::string& soundKey, bool normal, bool water) {
    // A kinematic body also makes SweptContact return nothing from here on.
    if (body != nullptr)
        body->SetKinematic(true);
    if (model != nullptr)
        model->SetActive(false);
    if (normal && normalEffect != nullptr)
        normalEffect->Play();
    if (water && waterEffect != nullptr) {
        // Set in world space at the moment of playing, since the projectile may have come in at
        // any angle.
        waterEffect->transform().SetRotation(Runtime::EulerToQuat(glm::vec3(-90.0f, 0.0f, 0.0f)));
        waterEffect->Play();
    }
    if (!soundKey.empty())
        if (auto* audio = Velmora::Core::Audio())
            (void)audio->Play(soundKey, Runtime::Ref<Runtime::GameObject>(gameObject()));
    DestroyAfter(5.0f);
}

std::optional<Runtime::Collision> Projectile::SweptContact(Runtime::Rigidbody* body, float fallbackRadius, bool moving) {
    auto* physics = Runtime::Physics::TryCurrent();
    if (body == nullptr || physics == nullptr) {
        // Forgetting the last position keeps the next sweep from spanning the gap.
        sweptFrom_.reset();
        return std::nullopt;
    }
    const glm::vec3 to = body->position();
    // Stored even when no sweep follows, so the next one starts from here. The first call has no
    // earlier position and only records this one.
    const std::optional<glm::vec3> from = std::exchange(sweptFrom_, to);
    if (!moving || body->isKinematic() || !from)
        return std::nullopt;
    const glm::vec3 way = to - *from;
    const float distance = glm::length(way);
    if (!std::isfinite(distance) || distance < 1e-5f)
        return std::nullopt;
    float radius = fallbackRadius;
    // A sphere takes the largest axis of its scale: radius 0.25 at scale (1, 2, 1) sweeps with
    // 0.5. The absolute value covers mirrored objects.
    if (const auto* ball = gameObject().GetComponent<Runtime::SphereCollider>()) {
        const glm::vec3 scale = glm::abs(transform().lossyScale());
        radius = ball->radius() * std::max({scale.x, scale.y, scale.z});
    }
    // Builds one bit per layer that may collide with this one: layers 0 and 4 give 1 + 16 = 17.
    const int layer = gameObject().layer();
    std::uint32_t touched = 0;
    for (int other = 0; other < Runtime::kLayerCount; ++other)
        if (physics->world().GetLayerCollision(layer, other))
            touched |= 1u << static_cast<unsigned>(other);
    std::array<Runtime::PhysicsHit, 8> hits;
    const std::size_t found = physics->SphereCast(*from, radius, way, hits, distance, touched,
                                                  Runtime::QueryTriggerInteraction::Ignore);
    for (std::size_t i = 0; i < found; ++i) {
        const Runtime::PhysicsHit& hit = hits[i];
        // The sweep starts inside the projectile's own collider, so hits on its own body are
        // passed over.
        if (hit.collider == nullptr || hit.rigidbody == body)
            continue;
        Runtime::Collision collision;
        collision.collider = hit.collider;
        collision.rigidbody = hit.rigidbody;
        collision.gameObject = &hit.collider->gameObject();
        collision.relativeVelocity = body->velocity();
        // Overlapping from the start, it met the part where it was.
        const glm::vec3 point = hit.distance > 0.0f ? hit.point : *from;
        collision.contacts.push_back({point, hit.normal, 0.0f});
        return collision;
    }
    return std::nullopt;
}

} // namespace Game
