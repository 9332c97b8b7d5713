/*
 * Draws a jagged electric arc between a source and a target for one shot interval at a time.
 * CreateTrial stores both ends and starts zapTimer; while it runs, Update walks a new random arc
 * each frame, hands it to the line renderer and keeps the hit particles at the target. Input
 * changes drive just the sound and the particles, and DisableGunner clears the zap at once.
 */
#include "game/weapons/TeslaGunner.h"

#include "game/weapons/Projectile.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/random/Random.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Time.h"

#include <glm/geometric.hpp>

namespace Game {
namespace {

// The arc is walked only while its point is farther than this from its goal.
constexpr float kArcReach = 2.0f;

} // namespace

void TeslaGunner::Initialize() {
    // An empty path means the renderer sits on the gunner's own node, while an empty particle path
    // means no lookup.
    if (!lineRenderer)
        if (auto* node = lineRendererPath.empty() ? &transform() : transform().Find(lineRendererPath))
            lineRenderer = node->gameObject().GetComponent<Runtime::LineRenderer>();
    if (!hitParticles && !hitParticlesPath.empty())
        if (auto* node = transform().Find(hitParticlesPath))
            hitParticles = node->gameObject().GetComponent<Runtime::ParticleSystem>();
    Gunner::Initialize();
    zapTimer = 0.0f;
    if (auto* line = lineRenderer.Get()) {
        // A single point draws no segment, which is how the arc is hidden here and below.
        line->SetPositionCount(1);
        line->startWidth = 0.2f;
        line->endWidth = 0.2f;
    }
    points_.reserve(kMaxArcPoints);
}

// Fills `points` with a path from `from` to `to` and back, replacing what it held. Each step heads
// for the goal, bent by random jitter, until the goal is near or the room runs out.
void TeslaGunner::WalkArc(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& points) const {
    points.clear();
    points.push_back(from);
    Runtime::Random& random = Runtime::Random::Global();
    const float longest = arcLength;
    const float shortest = arcLength * arcVariation;
    const auto walk = [&](glm::vec3 start, glm::vec3 goal, float spread, int room) {
        glm::vec3 current = start;
        // Written as a negation so that NaN stops here too; a zero length would otherwise never
        // get closer.
        if (!(longest > 0.0f))
            return current; // no steps: a straight line
        while (room-- > 0 && glm::distance(current, goal) > kArcReach) {
            const glm::vec3 toward = NormalizedOr(goal - current, glm::vec3(0.0f));
            const glm::vec3 jitter(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
            const glm::vec3 step = NormalizedOr(toward + jitter * spread, toward);
            // The min keeps the range in order when arcVariation is above 1.
            current += step * random.Range(std::min(shortest, longest), longest);
            points.push_back(current);
        }
        return current;
    };
    // Out and back share the points, keeping three for the source, the end and the return.
    const int outRoom = (kMaxArcPoints - 3) / 2;
    // If kMaxArcPoints were 64, the way out would get 30 steps, making 32 points with both ends.
    // The way back then has 64 - 1 - 32 = 31, and the closing point brings the total to 64.
    const glm::vec3 last = walk(from, to, inaccuracy, outRoom);
    points.push_back(to);
    // Half the spread makes the way back straighter than the way out.
    walk(last, from, inaccuracy * 0.5f, kMaxArcPoints - 1 - static_cast<int>(points.size()));
    points.push_back(from);
}

void TeslaGunner::Update() {
    if (!initialized || !target)
        return;
    auto* line = lineRenderer.Get();
    // Tested before the time is taken off, so even a zap shorter than a frame is drawn once.
    if (zapTimer > 0.0f) {
        const glm::vec3 start = source ? source->position() : Barrel().position();
        const glm::vec3 end = target->position() + targetOffset;
        if (auto* particles = hitParticles.Get())
            particles->transform().SetPosition(end);
        WalkArc(start, end, points_);
        if (line != nullptr)
            line->SetPositions(points_);
        zapTimer -= Runtime::Time::deltaTime();
        return;
    }
    if (line != nullptr && line->positionCount() != 1)
        line->SetPositionCount(1);
    if (auto* particles = hitParticles.Get())
        particles->Stop(true);
}

void TeslaGunner::CreateTrial(Runtime::Transform* startTransform, Runtime::Transform* targetTransform,
                              glm::vec3 targetLocalPosition) {
    source = startTransform;
    // Without a target the arc ends at the source plus the offset.
    target = targetTransform != nullptr ? targetTransform : startTransform;
    targetOffset = targetLocalPosition;
    // The arc lasts one shot interval, so steady fire renews it about when it would end.
    zapTimer = weaponData.GetRateOfFire();
    if (auto* particles = hitParticles.Get())
        particles->Play();
}

void TeslaGunner::OnInputChanged(bool input) {
    if (!input) {
        StopSound(true);
        if (auto* particles = hitParticles.Get())
            particles->Stop(true);
        return;
    }
    StartWeaponSound(weaponAudioSource, "tesla_trigger", "tesla_loop");
}

void TeslaGunner::StopSound(bool tail) { StopWeaponSound(weaponAudioSource, tail ? "tesla_tail" : ""); }

void TeslaGunner::DisableGunner() {
    Gunner::DisableGunner();
    // Update returns early without a target, so the particles and the line have to be cleared
    // here.
    target = nullptr;
    zapTimer = 0.0f;
    if (auto* particles = hitParticles.Get())
        particles->Stop(true);
    // No tail sound here, unlike when the trigger is released.
    StopSound(false);
    if (auto* line = lineRenderer.Get())
        line->SetPositionCount(1);
}

} // namespace Game
