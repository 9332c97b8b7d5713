#include "game/weapons/Projectile.h"

#include "core/Core.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TransformTweens.h"

#include <glm/glm.hpp>

#include <cmath>

namespace Game {

glm::vec3 NormalizedOr(glm::vec3 v, glm::vec3 fallback) {
    const float length = glm::length(v);
    if (!std::isfinite(length) || length < 1e-6f)
        return fallback;
    return v / length;
}

void Projectile::SetData(float /*damage*/, glm::vec3 /*target*/, CameraType /*cameraType*/,
                         EncounterType /*encounterType*/) {}

void Projectile::DestroyAfter(float seconds) { destroyTime_ = Runtime::Time::time() + seconds; }

void Projectile::Update() {
    if (destroyTime_ >= 0.0 && Runtime::Time::time() >= destroyTime_) {
        destroyTime_ = -1.0;
        Runtime::Destroy(&gameObject());
    }
}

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
    if (body != nullptr)
        body->SetKinematic(true);
    if (model != nullptr)
        model->SetActive(false);
    if (normal && normalEffect != nullptr)
        normalEffect->Play();
    if (water && waterEffect != nullptr) {
        waterEffect->transform().SetRotation(Runtime::EulerToQuat(glm::vec3(-90.0f, 0.0f, 0.0f)));
        waterEffect->Play();
    }
    if (!soundKey.empty())
        if (auto* audio = Velmora::Core::Audio())
            (void)audio->Play(soundKey, Runtime::Ref<Runtime::GameObject>(gameObject()));
    DestroyAfter(5.0f);
}

} // namespace Game
