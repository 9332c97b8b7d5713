/*
 * Provides the shared scene for weapon tests: a headless host with stepped physics, tweens and a
 * ready trail pool, plus targets that record what hits them. A test places nodes and targets,
 * fires at them while the host runs, then reads a probe's list of hits or the number of trails and
 * holes in use.
 */
#pragma once

#include "game/actors/ITargetable.h"
#include "game/actors/VehicleController.h"
#include "game/weapons/Hole.h"
#include "game/weapons/Trail.h"
#include "game/weapons/TrailPool.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/TweenRunner.h"

#include <optional>
#include <string>
#include <vector>

namespace WeaponTesting {

// Every hit a target takes, as it was given.
struct HitRecord {
    float damage = 0.0f;
    glm::vec3 point{0.0f};
    bool areaDamage = false;
    bool applyDamageToBody = false;
    std::optional<std::string> effect;
    bool shotHit = false;
};

class TargetProbe final : public Runtime::Cloneable<TargetProbe>, public Game::ITargetable {
public:
    std::vector<HitRecord> hits;
    // The tag comes from the game object, so a test chooses what kind of target this is by tagging
    // the node.
    [[nodiscard]] std::string GetTag() const override { return gameObject().tag(); }
    void OnHit(float damage, glm::vec3 point, bool areaDamage, bool applyDamageToBody,
               std::optional<std::string> effect, bool shotHit) override {
        // The braces fill HitRecord by position, so its fields must keep the order of these
        // parameters; two swapped bools would still compile.
        hits.push_back({damage, point, areaDamage, applyDamageToBody, std::move(effect), shotHit});
    }
};

// A headless scene with physics stepped in the fixed steps, tweens, and the trail pool.
struct WeaponScene {
    Runtime::TestHost host;
    Runtime::Physics physics;
    // Declared after host and physics because it uses both, and so destroyed before them, which
    // ends the stepping while they still exist.
    Runtime::ScopedConnection steps = Runtime::StepPhysicsInFixedSteps(host.app(), physics);
    Runtime::TweenEngine tweens;
    Game::TrailPool* pool = nullptr;

    WeaponScene() {
        (void)Runtime::CreateTweenRunner(host.world());
        auto& trail = host.world().CreateGameObject("TrailTemplate");
        trail.AddComponent<Runtime::LineRenderer>().startWidth = 0.2f;
        trail.AddComponent<Game::Trail>();
        trail.SetActive(false);
        auto& hole = host.world().CreateGameObject("HoleTemplate");
        hole.AddComponent<Game::Hole>();
        hole.SetActive(false);
        auto& poolObject = host.world().CreateGameObject("TrailPool");
        // Kept off until both templates are set, so that activation finds them; poolSize keeps its
        // default.
        poolObject.SetActive(false);
        pool = &poolObject.AddComponent<Game::TrailPool>();
        pool->trailTemplate = &trail;
        pool->holeTemplate = &hole;
        poolObject.SetActive(true);
    }
    // The time scale is global, so a test that slows or stops time would otherwise carry it into
    // the next one.
    ~WeaponScene() { Runtime::Time::SetTimeScale(1.0f); }

    Runtime::GameObject& Node(const char* name, glm::vec3 position, Runtime::GameObject* parent = nullptr) {
        auto& node = host.world().CreateGameObject(name);
        if (parent != nullptr)
            node.transform().SetParent(&parent->transform(), false);
        // Set after parenting, so that attaching to the parent cannot shift the node away from the
        // requested position.
        node.transform().SetPosition(position);
        return node;
    }
    // A kinematic box with a probe: something a ray or a blast can hit.
    TargetProbe& Target(const char* name, glm::vec3 position, glm::vec3 size, Runtime::GameObject* parent = nullptr) {
        auto& node = Node(name, position, parent);
        // Kinematic, so gravity and blasts do not move the target and its position stays as the
        // test gave it.
        node.AddComponent<Runtime::Rigidbody>().SetKinematic(true);
        node.AddComponent<Runtime::BoxCollider>().SetSize(size);
        return node.AddComponent<TargetProbe>();
    }
    // Both counts rise together when the pool grows, so the difference stays right: 20 in total
    // with 9 free means 11 in use.
    [[nodiscard]] int TrailsInUse() const { return pool->TrailCount() - pool->FreeTrails(); }
    [[nodiscard]] int HolesInUse() const { return pool->HoleCount() - pool->FreeHoles(); }
};

} // namespace WeaponTesting
