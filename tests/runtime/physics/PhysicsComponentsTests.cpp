/*
 * Drives colliders and rigidbodies through the real simulation and checks positions, queries and
 * contact callbacks. Tests build objects, advance time with Steps, and compare a shared log in
 * which listeners on different objects write in the order they are called. The base fixture
 * supplies a ground and simple listeners; CompoundVehicle adds a vehicle whose single Rigidbody
 * sits on the root while its three colliders sit on child objects. Body and part counts then show
 * how the component tree is mapped onto physics bodies.
 */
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
    // Null until Listen sets it, and the callbacks use it unchecked, so it must be set before the
    // first step that can produce a contact.
    std::vector<std::string>* log = nullptr;
    void OnCollisionEnter(const Collision& collision) override {
        log->push_back(name() + " hit " + collision.gameObject->name());
        // Falls back to 0 without contacts, so the later check for 1 cannot pass on missing data.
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
    // The box is 1 high and centred at -0.5, which puts its top at y = 0; resting heights can then
    // be read directly as distances above the ground.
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
    // Steps are 1/50 s long, so 100 of them simulate two seconds. The world's own Update is not
    // called here.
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

    // No radius was set, so resting at 0.5 above a ground top of 0 relies on a default radius of
    // 0.5.
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(body.velocity().y, 0.0f, 0.05f);
    // Both sides hear the landing once, although contact lasts through the remaining steps.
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

    // Moves the car 0.1 at a time from x = 0 to 10, with a step after each move. One large jump
    // could pass over the zone at 5 without ever overlapping it.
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
    // Passing false keeps local values, so the offset below is relative to the truck: 10 - 3 puts
    // the cabin at x = 7, nearer to the ray's origin.
    cabin.transform().SetParent(&truck.transform(), false);
    cabin.transform().SetLocalPosition({-3, 0, 0});
    cabin.AddComponent<SphereCollider>();
    // One step precedes the first query, but none follows the later deactivation or destruction,
    // so those changes must already show in the next query.
    Steps(1);

    std::array<PhysicsHit, 4> hits{};
    // Returns how many entries were filled, nearest first: the cabin at 7, then the truck at 10.
    // The other two entries of the array are unused.
    ASSERT_EQ(physics.SphereCast({0, 0, 0}, 0.1f, {1, 0, 0}, hits, 100.0f), 2u);
    EXPECT_EQ(&hits[0].collider->gameObject(), &cabin);
    // The cabin has no Rigidbody of its own, so the hit names the one on its parent, while the
    // transform stays the cabin's.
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
    // Destroying the truck takes its child cabin along, so no body is left behind.
    EXPECT_EQ(physics.world().BodyCount(), 0u);
}

// Names the collider of its own side that was touched: "<event> <this collider> <other collider>".
class PartRecorder final : public Cloneable<PartRecorder>, public ContactListener {
public:
    std::vector<std::string>* log = nullptr;
    void OnCollisionEnter(const Collision& collision) override {
        // The listener may sit on the root while a child was touched, so its own name would not
        // tell which part was hit.
        log->push_back("hit " + collision.thisCollider->name() + " " + collision.collider->name());
    }
    void OnTriggerEnter(Collider& other) override { log->push_back(name() + " entered by " + other.name()); }
    void OnTriggerExit(Collider& other) override { log->push_back(name() + " exited by " + other.name()); }
};

// A vehicle as the game builds one: a Rigidbody on the root, the colliders on part objects below
// it (a hull, a turret on its own layer, a trigger zone at the gunner's position).
class CompoundVehicle : public PhysicsComponents {
protected:
    static constexpr int kTurretLayer = 8;
    static constexpr int kDebrisLayer = 9;

    // Relative to the vehicle's origin, the hull spans heights 0 to 1, the turret 1 to 1.5 and the
    // trigger zone 2.5 to 3.5. The origin is level with the hull's underside, so a vehicle resting
    // on the ground has y = 0.
    GameObject& Vehicle(glm::vec3 position) {
        GameObject& vehicle = world.CreateGameObject("vehicle");
        vehicle.transform().SetPosition(position);
        vehicle.AddComponent<Rigidbody>().SetMass(500.0f);
        Part(vehicle, "hull", {0, 0.5f, 0}).SetSize({2, 1, 4});
        Part(vehicle, "turret", {0, 1.25f, 0}).SetSize({1, 0.5f, 1});
        // Works because Part has already parented the turret under this name.
        vehicle.transform().Find("turret")->gameObject().SetLayer(kTurretLayer);
        GameObject& gunner = world.CreateGameObject("gunner");
        gunner.transform().SetParent(&vehicle.transform(), false);
        gunner.transform().SetLocalPosition({0, 3, 0});
        auto& zone = gunner.AddComponent<SphereCollider>();
        zone.SetTrigger(true);
        zone.SetRadius(0.5f);
        PartRecorder& recorder = gunner.AddComponent<PartRecorder>();
        recorder.log = &log;
        return vehicle;
    }
    // Attaches with local values kept, so the offset holds wherever the vehicle stands. The
    // collider is returned so that the caller can size it.
    BoxCollider& Part(GameObject& vehicle, const std::string& name, glm::vec3 at) {
        GameObject& part = world.CreateGameObject(name);
        part.transform().SetParent(&vehicle.transform(), false);
        part.transform().SetLocalPosition(at);
        return part.AddComponent<BoxCollider>();
    }
};

TEST_F(CompoundVehicle, FallsAsOneBodyAndItsPartsNameThemselves) {
    GameObject& ground = Ground();
    GameObject& vehicle = Vehicle({0, 2, 0});
    PartRecorder& heard = vehicle.AddComponent<PartRecorder>();
    heard.log = &log;
    Steps(1);
    auto& rigidbody = *vehicle.GetComponent<Rigidbody>();
    EXPECT_EQ(physics.world().BodyCount(), 2u) << "the ground and one vehicle";
    // Hull, turret and the gunner's trigger zone are three parts of one body; a trigger counts as
    // a part too.
    EXPECT_EQ(physics.world().PartCount(rigidbody.body()), 3u);
    Transform& turret = *vehicle.transform().Find("turret");

    Steps(150);
    EXPECT_NEAR(vehicle.transform().position().y, 0.0f, 0.03f) << "the hull rests on the ground";
    // The distance still equals the turret's local offset, so the child followed the root through
    // the fall.
    EXPECT_NEAR(glm::length(turret.position() - vehicle.transform().position()), 1.25f, 1e-4f);
    EXPECT_NEAR(rigidbody.velocity().y, 0.0f, 0.05f);
    EXPECT_EQ(log, (std::vector<std::string>{"hit hull ground"})) << "the hull touched, nothing else";
    (void)ground;

    PhysicsHit hit;
    // Height 1.25 passes above the hull's top at 1 and meets the turret, whose half width of 0.5
    // puts the hit at x = -0.5.
    ASSERT_TRUE(physics.Raycast({-10, 1.25f, 0}, {1, 0, 0}, hit, 100.0f));
    EXPECT_EQ(hit.collider->name(), "turret");
    EXPECT_EQ(hit.rigidbody, &rigidbody);
    EXPECT_EQ(hit.transform, &turret);
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
    // The mask clears just the turret's bit. Nothing else lies at this height, so the ray finds
    // nothing.
    EXPECT_FALSE(physics.Raycast({-10, 1.25f, 0}, {1, 0, 0}, hit, 100.0f, ~(1u << kTurretLayer)))
        << "the mask sees the part's own layer";
    // At height 3 there is only the trigger zone, so the result depends entirely on the trigger
    // setting.
    ASSERT_TRUE(physics.Raycast({-10, 3, 0}, {1, 0, 0}, hit, 100.0f, kAllLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->name(), "gunner");
    EXPECT_FALSE(physics.Raycast({-10, 3, 0}, {1, 0, 0}, hit, 100.0f, kAllLayers, QueryTriggerInteraction::Ignore));
}

TEST_F(CompoundVehicle, PartsKeepTheirLayersAndTriggerFlags) {
    (void)Ground();
    GameObject& vehicle = Vehicle({0, 0, 0});
    physics.IgnoreLayerCollision(kTurretLayer, kDebrisLayer);
    Steps(100);
    GameObject& debris = world.CreateGameObject("debris");
    debris.SetLayer(kDebrisLayer);
    debris.transform().SetPosition({0, 5, 0});
    debris.AddComponent<SphereCollider>().SetRadius(0.25f);
    debris.AddComponent<Rigidbody>();
    // Added after the settling steps, so the hull's first contact with the ground does not appear
    // in the log.
    PartRecorder& heard = vehicle.AddComponent<PartRecorder>();
    heard.log = &log;

    Steps(150);
    // The hull's top at 1 plus the radius 0.25 gives 1.25; landing on the turret would have given
    // 1.75.
    EXPECT_NEAR(debris.transform().position().y, 1.25f, 0.05f)
        << "through the trigger zone and the turret's layer, onto the hull";
    // The part's object hears first, then the Rigidbody's.
    EXPECT_EQ(log, (std::vector<std::string>{"gunner entered by debris", "vehicle entered by debris",
                                             "gunner exited by debris", "vehicle exited by debris",
                                             "hit hull debris"}));
}

TEST_F(CompoundVehicle, ACopyIsABodyOfItsOwnAndColliderChangesFollowTheRigidbody) {
    (void)Ground();
    GameObject& original = Vehicle({0, 1, 0});
    GameObject& copy = Instantiate(original);
    // The copy starts in the original's place, so it is moved 6 away before the first step to keep
    // the two from overlapping.
    copy.transform().SetPosition({6, 1, 0});
    Steps(1);
    // The ground and two vehicles.
    EXPECT_EQ(physics.world().BodyCount(), 3u);
    world.Destroy(original);
    world.CollectDestroyed();
    // The original's body is gone right after collection, without another step.
    EXPECT_EQ(physics.world().BodyCount(), 2u);
    auto& rigidbody = *copy.GetComponent<Rigidbody>();
    EXPECT_EQ(physics.world().PartCount(rigidbody.body()), 3u);

    // Without its Rigidbody the parts become static bodies of their own, and with it back one again.
    world.Destroy(rigidbody);
    Steps(1);
    // The ground plus three separate parts. The Rigidbody is only marked at this point, so the
    // mark alone is enough to split the vehicle.
    EXPECT_EQ(physics.world().BodyCount(), 4u);
    // Removes the old Rigidbody before a new one is added to the same object.
    world.CollectDestroyed();
    copy.AddComponent<Rigidbody>();
    Steps(1);
    EXPECT_EQ(physics.world().BodyCount(), 2u);
    Steps(100);
    // The rejoined vehicle falls from y = 1 and settles with its origin on the ground, while x
    // stays at 6.
    EXPECT_NEAR(copy.transform().position().y, 0.0f, 0.03f);
    EXPECT_NEAR(copy.transform().position().x, 6.0f, 0.03f);
}

} // namespace
} // namespace Runtime
