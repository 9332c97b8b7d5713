#include "runtime/physics/Collider.h"
#include "runtime/physics/ContactListener.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"

#include "runtime/objects/World.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Runtime {
namespace {

// Writes down every callback it hears as "<event> <other object>".
class Recorder final : public Cloneable<Recorder>, public ContactListener {
public:
    std::vector<std::string>* log = nullptr;
    void OnCollisionEnter(const Collision& collision) override {
        log->push_back(name() + " hit " + collision.gameObject->name());
        normalY = collision.contacts.empty() ? 0.0f : collision.contacts[0].normal.y;
    }
    void OnCollisionExit(const Collision& collision) override {
        log->push_back(name() + " left " + collision.gameObject->name());
    }
    void OnTriggerEnter(Collider& other) override { log->push_back(name() + " entered " + other.name()); }
    void OnTriggerExit(Collider& other) override { log->push_back(name() + " exited " + other.name()); }
    float normalY = 0.0f;
};

class PhysicsComponents : public testing::Test {
protected:
    GameObject& Ground() {
        GameObject& ground = world.CreateGameObject("ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
        return ground;
    }
    Recorder& Listen(GameObject& object) {
        Recorder& recorder = object.AddComponent<Recorder>();
        recorder.log = &log;
        return recorder;
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i)
            physics.Simulate(1.0f / 50.0f);
    }

    World world;
    Physics physics;
    std::vector<std::string> log;
};

TEST_F(PhysicsComponents, FallingBodyMovesItsTransformAndHearsTheLanding) {
    GameObject& ground = Ground();
    GameObject& ball = world.CreateGameObject("ball");
    ball.transform().SetPosition({0, 2, 0});
    ball.AddComponent<SphereCollider>();
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    Recorder& heard = Listen(ball);
    Listen(ground);

    Steps(100);

    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(body.velocity().y, 0.0f, 0.05f);
    EXPECT_EQ(log, (std::vector<std::string>{"ground hit ball", "ball hit ground"}));
    EXPECT_NEAR(heard.normalY, 1.0f, 1e-3f) << "normals point toward the listener";
}

TEST_F(PhysicsComponents, KinematicCarDrivenByItsTransformCrossesATriggerOnce) {
    GameObject& zone = world.CreateGameObject("zone");
    zone.transform().SetPosition({5, 0, 0});
    zone.AddComponent<BoxCollider>().SetTrigger(true);
    Listen(zone);
    GameObject& car = world.CreateGameObject("car");
    car.AddComponent<BoxCollider>();
    car.AddComponent<Rigidbody>().SetKinematic(true);
    Listen(car);

    for (int i = 0; i <= 100; ++i) {
        car.transform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
        Steps(1);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"zone entered car", "car entered zone", "zone exited car",
                                             "car exited zone"}));
    EXPECT_NEAR(car.transform().position().x, 10.0f, 1e-5f) << "kinematic bodies keep their transform";
}

TEST_F(PhysicsComponents, QueriesNameTheColliderAndItsRigidbodyAndForgetDisabledOnes) {
    GameObject& truck = world.CreateGameObject("truck");
    truck.transform().SetPosition({10, 0, 0});
    Rigidbody& rigidbody = truck.AddComponent<Rigidbody>();
    rigidbody.SetKinematic(true);
    truck.AddComponent<BoxCollider>();
    GameObject& cabin = world.CreateGameObject("cabin");
    cabin.transform().SetParent(&truck.transform(), false);
    cabin.transform().SetLocalPosition({-3, 0, 0});
    cabin.AddComponent<SphereCollider>();
    Steps(1);

    std::array<PhysicsHit, 4> hits{};
    ASSERT_EQ(physics.SphereCast({0, 0, 0}, 0.1f, {1, 0, 0}, hits, 100.0f), 2u);
    EXPECT_EQ(&hits[0].collider->gameObject(), &cabin);
    EXPECT_EQ(hits[0].rigidbody, &rigidbody);
    EXPECT_EQ(hits[0].transform, &cabin.transform());
    EXPECT_EQ(&hits[1].collider->gameObject(), &truck);

    cabin.SetActive(false);
    PhysicsHit hit;
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, hit, 100.0f));
    EXPECT_EQ(&hit.collider->gameObject(), &truck);

    world.Destroy(truck);
    world.CollectDestroyed();
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}, hit, 100.0f));
    EXPECT_EQ(physics.world().BodyCount(), 0u);
}

} // namespace
} // namespace Runtime
