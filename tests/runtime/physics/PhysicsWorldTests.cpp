/*
 * Pins down the rules of the physics world by building small scenes straight from body
 * descriptions, without game objects. Query tests ask right after the bodies are created or moved,
 * with no step in between, while event tests call Step in a loop and read Events() after each
 * call. The helpers fill in a description that a test may still change before CreateBody turns it
 * into a handle. Later sections cover single bodies, bodies made of several parts, and whether one
 * scene replays bit for bit. Each test builds its own world, so bodies and settings do not carry
 * over.
 */
#include "runtime/physics/PhysicsWorld.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace Runtime {
namespace {

// One step is 0.02 s, so a loop of 50 steps covers one second of simulated time and 150 cover
// three.
constexpr float kStep = 1.0f / 50.0f;

// The size is the full edge length, not a half extent: a unit box at x 5 has its near face at 4.5.
// The expected distances below rest on this.
BodyDesc StaticBox(glm::vec3 position, glm::vec3 size, int layer = 0) {
    BodyDesc desc;
    desc.type = BodyType::Static;
    desc.shape = ColliderShape::Box(size);
    desc.position = position;
    desc.layer = layer;
    return desc;
}

BodyDesc Ball(BodyType type, glm::vec3 position, float radius = 0.5f, int layer = 0) {
    BodyDesc desc;
    desc.type = type;
    desc.shape = ColliderShape::Sphere(radius);
    desc.position = position;
    desc.layer = layer;
    return desc;
}

// Only the flag differs from a solid static box, so a test can still change the type afterwards,
// as the one about solid parts does.
BodyDesc Trigger(glm::vec3 position, glm::vec3 size) {
    BodyDesc desc = StaticBox(position, size);
    desc.isTrigger = true;
    return desc;
}

int Count(const std::vector<ContactEvent>& events, ContactEventType type) {
    int count = 0;
    for (const auto& event : events)
        count += event.type == type ? 1 : 0;
    return count;
}

// --- sphere sweeps -----------------------------------------------------------------------------

TEST(PhysicsWorldSweep, ReturnsEveryHitNearestFirst) {
    PhysicsWorld world;
    // The creation order is far, near, middle, so results listed in creation order would fail the
    // checks.
    const BodyId far = world.CreateBody(StaticBox({20, 0, 0}, {1, 4, 4}));
    const BodyId near = world.CreateBody(StaticBox({5, 0, 0}, {1, 1, 1}));
    const BodyId middle = world.CreateBody(Ball(BodyType::Kinematic, {10, 0, 0}, 1.0f));

    const auto hits = world.SphereCastAll({0, 0, 0}, 0.1f, {1, 0, 0}, 200.0f);

    // A hit's distance is how far the sphere's centre travels, so the radius comes off: 5 - 0.5 -
    // 0.1 = 4.4 for the near box, 10 - 1 - 0.1 = 8.9 for the ball and 20 - 0.5 - 0.1 = 19.4 for
    // the far box. The point lies on the surface that was hit, at x 4.5.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].body, near);
    EXPECT_NEAR(hits[0].distance, 4.4f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hits[1].body, middle);
    EXPECT_NEAR(hits[1].distance, 8.9f, 1e-3f);
    EXPECT_EQ(hits[2].body, far);
    EXPECT_NEAR(hits[2].distance, 19.4f, 1e-3f);
}

TEST(PhysicsWorldSweep, EqualDistancesKeepCreationOrder) {
    // Mirror images of each other: the sweep reaches both at the same distance.
    for (const bool upperFirst : {true, false}) {
        PhysicsWorld world;
        const BodyId first = world.CreateBody(StaticBox({5, upperFirst ? 1.0f : -1.0f, 0}, {1, 1, 1}));
        const BodyId second = world.CreateBody(StaticBox({5, upperFirst ? -1.0f : 1.0f, 0}, {1, 1, 1}));

        // The boxes fill y 0.5 to 1.5 and -1.5 to -0.5, so a sphere of radius 1 moving along y 0
        // cannot pass between them and meets both inner edges at once.
        const auto hits = world.SphereCastAll({0, 0, 0}, 1.0f, {1, 0, 0}, 200.0f);

        ASSERT_EQ(hits.size(), 2u);
        // The distances must be exactly equal, otherwise the order below would come from rounding
        // and not from the tie rule. Running both creation orders rules out a tie broken by
        // position.
        EXPECT_EQ(hits[0].distance, hits[1].distance);
        EXPECT_EQ(hits[0].body, first) << "upper first: " << upperFirst;
        EXPECT_EQ(hits[1].body, second);
    }
}

TEST(PhysicsWorldSweep, SpanFormKeepsTheNearestAndStartOverlapsComeFirst) {
    PhysicsWorld world;
    const BodyId around = world.CreateBody(StaticBox({0, 0, 0}, {1, 1, 1}));
    // Five boxes at x 3, 6, 9, 12 and 15, plus the one around the start, compete for three result
    // slots.
    for (int i = 1; i <= 5; ++i)
        (void)world.CreateBody(StaticBox({3.0f * static_cast<float>(i), 0, 0}, {1, 1, 1}));

    std::array<RaycastHit, 3> results{};
    const std::size_t count = world.SphereCast({0, 0, 0}, 0.1f, {1, 0, 0}, results, 200.0f);

    ASSERT_EQ(count, 3u);
    // A body that already overlaps the sphere at the start counts as a hit at distance 0. There is
    // no surface crossing to report, so the normal is simply the reverse of the sweep direction.
    // The next two boxes follow at 3 - 0.5 - 0.1 = 2.4 and 6 - 0.5 - 0.1 = 5.4, and the farther
    // three are dropped.
    EXPECT_EQ(results[0].body, around);
    EXPECT_EQ(results[0].distance, 0.0f);
    EXPECT_EQ(results[0].point, glm::vec3(0.0f));
    EXPECT_EQ(results[0].normal, glm::vec3(-1, 0, 0));
    EXPECT_NEAR(results[1].distance, 2.4f, 1e-3f);
    EXPECT_NEAR(results[2].distance, 5.4f, 1e-3f);
}

// --- query filters ----------------------------------------------------------------------------

enum class Query { Ray, Sweep, Overlap };

// One row of the table: the kind of query, its own trigger setting, the world-wide setting, and
// whether the trigger should then be reported.
struct TriggerCase {
    Query query;
    QueryTriggerInteraction interaction;
    bool globalHitsTriggers;
    bool expectTrigger;
};

class PhysicsWorldTriggerQueries : public testing::TestWithParam<TriggerCase> {};

TEST_P(PhysicsWorldTriggerQueries, ReportTriggersOnlyWhenAsked) {
    const TriggerCase c = GetParam();
    PhysicsWorld world;
    world.SetQueriesHitTriggers(c.globalHitsTriggers);
    // The trigger stands in front of the wall, so the first hit alone tells whether the trigger
    // was seen: the wall comes first only if the trigger was skipped.
    const BodyId trigger = world.CreateBody(Trigger({3, 0, 0}, {1, 1, 1}));
    const BodyId wall = world.CreateBody(StaticBox({6, 0, 0}, {1, 1, 1}));

    BodyId first;
    switch (c.query) {
    case Query::Ray:
        // Both value() here and at(0) in the other cases throw when there is no result, so a query
        // that finds nothing fails the test instead of reading an empty result.
        first = world.Raycast({0, 0, 0}, {1, 0, 0}, 100.0f, kAllLayers, c.interaction).value().body;
        break;
    case Query::Sweep:
        first = world.SphereCastAll({0, 0, 0}, 0.2f, {1, 0, 0}, 100.0f, kAllLayers, c.interaction).at(0).body;
        break;
    case Query::Overlap: {
        // The sphere spans x 3.3 to 5.7 and so reaches the trigger, which ends at 3.5, and the
        // wall, which begins at 5.5. With triggers included there are two results, and the
        // trigger, created first, is expected first.
        const auto found = world.OverlapSphere({4.5f, 0, 0}, 1.2f, kAllLayers, c.interaction);
        first = found.at(0);
        EXPECT_EQ(found.size(), c.expectTrigger ? 2u : 1u);
        break;
    }
    }
    EXPECT_EQ(first, c.expectTrigger ? trigger : wall);
}

// In the Ignore and Collide rows the world setting says the opposite of the query's own, which
// proves that the query's setting wins. The world setting decides only in the UseGlobal rows.
INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsWorldTriggerQueries,
    testing::Values(TriggerCase{Query::Ray, QueryTriggerInteraction::Ignore, true, false},
                    TriggerCase{Query::Ray, QueryTriggerInteraction::Collide, false, true},
                    TriggerCase{Query::Ray, QueryTriggerInteraction::UseGlobal, true, true},
                    TriggerCase{Query::Ray, QueryTriggerInteraction::UseGlobal, false, false},
                    TriggerCase{Query::Sweep, QueryTriggerInteraction::Ignore, true, false},
                    TriggerCase{Query::Sweep, QueryTriggerInteraction::Collide, false, true},
                    TriggerCase{Query::Sweep, QueryTriggerInteraction::UseGlobal, false, false},
                    TriggerCase{Query::Overlap, QueryTriggerInteraction::Ignore, true, false},
                    TriggerCase{Query::Overlap, QueryTriggerInteraction::Collide, false, true}));

struct MaskCase {
    const char* name;
    std::uint32_t mask;
    int expectedLayer; // -1: nothing hit
};

class PhysicsWorldLayerMasks : public testing::TestWithParam<MaskCase> {};

// The three boxes stand in a row at x 3, 6 and 9 on different layers, so the nearest hit shows
// which layers the mask let through. With the default raycast layers the first box is skipped and
// the one on layer 8 is hit.
TEST_P(PhysicsWorldLayerMasks, QueriesSeeOnlyMaskedLayers) {
    const MaskCase c = GetParam();
    PhysicsWorld world;
    (void)world.CreateBody(StaticBox({3, 0, 0}, {1, 1, 1}, kIgnoreRaycastLayer));
    (void)world.CreateBody(StaticBox({6, 0, 0}, {1, 1, 1}, 8));
    (void)world.CreateBody(StaticBox({9, 0, 0}, {1, 1, 1}, 31));

    const auto ray = world.Raycast({0, 0, 0}, {1, 0, 0}, 100.0f, c.mask);
    const auto sweep = world.SphereCastAll({0, 0, 0}, 0.3f, {1, 0, 0}, 100.0f, c.mask);
    // Radius 10 around x 6 reaches all three boxes, so only the mask can keep one out.
    const auto overlap = world.OverlapSphere({6, 0, 0}, 10.0f, c.mask);

    // With nothing expected the test ends here, because the checks below read the ray's hit and
    // the first sweep result.
    if (c.expectedLayer < 0) {
        EXPECT_FALSE(ray.has_value()) << c.name;
        EXPECT_TRUE(sweep.empty()) << c.name;
        EXPECT_TRUE(overlap.empty()) << c.name;
        return;
    }
    ASSERT_TRUE(ray.has_value()) << c.name;
    EXPECT_EQ(world.Layer(ray->body), c.expectedLayer) << c.name;
    ASSERT_FALSE(sweep.empty()) << c.name;
    EXPECT_EQ(world.Layer(sweep[0].body), c.expectedLayer) << c.name;
    // The expected layer covers only the nearest hit; these loops make sure that no later result
    // comes from outside the mask. The shifted 1 is unsigned so that layer 31 can use the top bit.
    for (const auto& hit : sweep)
        EXPECT_NE(c.mask & (1u << world.Layer(hit.body)), 0u) << c.name;
    for (const BodyId body : overlap)
        EXPECT_NE(c.mask & (1u << world.Layer(body)), 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, PhysicsWorldLayerMasks,
                         testing::Values(MaskCase{"all", kAllLayers, kIgnoreRaycastLayer},
                                         MaskCase{"default raycast layers", kDefaultRaycastLayers, 8},
                                         MaskCase{"layer 31 only", 1u << 31, 31},
                                         MaskCase{"layers 8 and 31", (1u << 8) | (1u << 31), 8},
                                         MaskCase{"nothing there", 1u << 5, -1}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "layer 31 only" becomes "layer_31_only". The
                             // cast is there because isalnum is undefined for negative char
                             // values.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// --- contacts and triggers --------------------------------------------------------------------

TEST(PhysicsWorldEvents, FallingThroughATriggerEntersOnceAndExitsOnce) {
    PhysicsWorld world;
    const BodyId zone = world.CreateBody(Trigger({0, 0, 0}, {4, 1, 4}));
    const BodyId ball = world.CreateBody(Ball(BodyType::Dynamic, {0, 3, 0}, 0.25f));

    int enters = 0;
    int exits = 0;
    // The 100 steps give two seconds of fall, enough for the ball to drop from y 3 right through
    // the zone, which lies between 0.5 and -0.5.
    for (int i = 0; i < 100; ++i) {
        world.Step(kStep);
        for (const auto& event : world.Events()) {
            // The body created earlier is the first of the pair, whichever of the two is the
            // trigger or the moving one. Here that is the zone.
            EXPECT_EQ(event.first, zone);
            EXPECT_EQ(event.second, ball);
            enters += event.type == ContactEventType::TriggerEnter ? 1 : 0;
            exits += event.type == ContactEventType::TriggerExit ? 1 : 0;
            EXPECT_NE(event.type, ContactEventType::CollisionEnter);
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_LT(world.Position(ball).y, -1.0f) << "a trigger must not stop the ball";
}

TEST(PhysicsWorldEvents, KinematicBodyEntersAStaticTriggerOnce) {
    PhysicsWorld world;
    (void)world.CreateBody(Trigger({5, 0, 0}, {1, 1, 1}));
    const BodyId car = world.CreateBody(Ball(BodyType::Kinematic, {0, 0, 0}, 0.5f));

    std::vector<ContactEventType> seen;
    for (int i = 0; i <= 100; ++i) {
        // The car moves 0.1 per step from x 0 to 10. With radius 0.5 it reaches the trigger's face
        // at 4.5 when its centre is near x 4, and leaves the far face at 5.5 near x 6.
        world.MoveKinematic(car, {0.1f * static_cast<float>(i), 0, 0}, glm::quat(1, 0, 0, 0));
        world.Step(kStep);
        for (const auto& event : world.Events())
            seen.push_back(event.type);
    }
    // Comparing the whole list checks the order too, and shows that the steps spent inside the
    // trigger add no events.
    EXPECT_EQ(seen, (std::vector{ContactEventType::TriggerEnter, ContactEventType::TriggerExit}));
}

TEST(PhysicsWorldEvents, LandingRaisesOneCollisionEnterWithContacts) {
    PhysicsWorld world;
    const BodyId ground = world.CreateBody(StaticBox({0, -0.5f, 0}, {20, 1, 20}));
    const BodyId ball = world.CreateBody(Ball(BodyType::Dynamic, {0, 2, 0}, 0.5f));

    int enters = 0;
    // The ball drops 1.5 to the ground and lands after about 0.55 s. The rest of the three seconds
    // shows that lying on the ground does not raise the event again.
    for (int i = 0; i < 150; ++i) {
        world.Step(kStep);
        for (const auto& event : world.Events()) {
            ASSERT_EQ(event.type, ContactEventType::CollisionEnter);
            ++enters;
            EXPECT_EQ(event.first, ground);
            EXPECT_EQ(event.second, ball);
            // The relative velocity is the first body's minus the second's. A fall of 1.5 gives
            // about 5.4 downward, so the still ground minus the ball comes out at about +5.4.
            EXPECT_GT(event.relativeVelocity.y, 4.0f)
                << "the still ground minus the falling ball's impact speed";
            const auto contacts = world.EventContacts(event);
            ASSERT_FALSE(contacts.empty());
            EXPECT_NEAR(contacts[0].point.y, 0.0f, 0.05f);
            EXPECT_NEAR(contacts[0].normal.y, -1.0f, 1e-3f) << "from the ball toward the ground";
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_NEAR(world.Position(ball).y, 0.5f, 0.05f);
}

TEST(PhysicsWorldEvents, EventsComeInCreationOrderOfTheirBodies) {
    PhysicsWorld world;
    std::vector<BodyId> balls;
    for (int i = 0; i < 6; ++i) // created right to left, so space order and creation order differ
        balls.push_back(world.CreateBody(
            Ball(BodyType::Dynamic, {10.0f - 2.0f * static_cast<float>(i), 0.3f, 0}, 0.25f)));
    // The trigger's top is at y 0.1 and the balls reach down to 0.05, so all six overlap it from
    // the start and should enter in the same step. It is created last and is therefore the second
    // body of each pair.
    const BodyId floorTrigger = world.CreateBody(Trigger({0, 0, 0}, {40, 0.2f, 4}));

    std::vector<BodyId> order;
    // The loop stops after the first step that has events, so later exits cannot mix into the
    // order.
    for (int i = 0; i < 30 && order.empty(); ++i) {
        world.Step(kStep);
        for (const auto& event : world.Events()) {
            EXPECT_EQ(event.second, floorTrigger);
            order.push_back(event.first);
        }
    }
    EXPECT_EQ(order, balls);
}

TEST(PhysicsWorldEvents, CollisionMatrixLetsLayersPassThrough) {
    for (const bool collide : {true, false}) {
        PhysicsWorld world;
        world.SetLayerCollision(3, 9, collide);
        // Set as (3, 9) and read back as (9, 3), because the matrix does not depend on the order
        // of the layers.
        EXPECT_EQ(world.GetLayerCollision(9, 3), collide);
        (void)world.CreateBody(StaticBox({0, -0.5f, 0}, {20, 1, 20}, 3));
        const BodyId ball = world.CreateBody(Ball(BodyType::Dynamic, {0, 1, 0}, 0.5f, 9));
        int events = 0;
        for (int i = 0; i < 60; ++i) {
            world.Step(kStep);
            events += static_cast<int>(world.Events().size());
        }
        // The ball needs about 0.3 s to fall 0.5 to the floor. After 60 steps it either rests at y
        // 0.5 with one enter event, or has passed through without one and is far below zero.
        EXPECT_EQ(events, collide ? 1 : 0);
        EXPECT_EQ(world.Position(ball).y > 0.0f, collide);
    }
}

TEST(PhysicsWorldEvents, DestroyingABodyEndsItsTouchesSilently) {
    PhysicsWorld world;
    const BodyId ground = world.CreateBody(StaticBox({0, -0.5f, 0}, {20, 1, 20}));
    const BodyId ball = world.CreateBody(Ball(BodyType::Dynamic, {0, 0.5f, 0}, 0.5f));
    // The ball starts exactly on the surface, and this step records the touch that destroying it
    // must later end.
    world.Step(kStep);
    ASSERT_EQ(Count(world.Events(), ContactEventType::CollisionEnter), 1);

    world.DestroyBody(ball);
    world.Step(kStep);
    // Destroying a body raises no exit event, so code that counts enters against exits has to
    // handle destroyed bodies itself.
    EXPECT_TRUE(world.Events().empty());
    EXPECT_TRUE(world.IsValid(ground));
    EXPECT_FALSE(world.IsValid(ball));
}

// --- bodies -----------------------------------------------------------------------------------

struct ForceCase {
    ForceMode mode;
    float mass;
    float amount;
    float expectedVelocity; // after one step of 0.1 s
};

class PhysicsWorldForces : public testing::TestWithParam<ForceCase> {};

TEST_P(PhysicsWorldForces, ChangeVelocityByMode) {
    const ForceCase c = GetParam();
    PhysicsWorld world;
    BodyDesc desc = Ball(BodyType::Dynamic, {0, 0, 0});
    desc.useGravity = false;
    desc.mass = c.mass;
    const BodyId body = world.CreateBody(desc);
    world.AddForce(body, {c.amount, 0, 0}, c.mode);
    world.Step(0.1f);
    EXPECT_NEAR(world.Velocity(body).x, c.expectedVelocity, 1e-5f);
    // No force is added before this second step, so an unchanged velocity shows that the first
    // step used up what was added.
    world.Step(0.1f);
    EXPECT_NEAR(world.Velocity(body).x, c.expectedVelocity, 1e-5f) << "forces last one step";
}

INSTANTIATE_TEST_SUITE_P(Table, PhysicsWorldForces,
                         testing::Values(ForceCase{ForceMode::Force, 2.0f, 10.0f, 0.5f},
                                         ForceCase{ForceMode::Acceleration, 2.0f, 10.0f, 1.0f},
                                         ForceCase{ForceMode::Impulse, 2.0f, 10.0f, 5.0f},
                                         ForceCase{ForceMode::VelocityChange, 2.0f, 10.0f, 10.0f}));

TEST(PhysicsWorldBodies, DragSlowsByTheUsualRuleAndGravityCanBeOff) {
    PhysicsWorld world;
    BodyDesc desc = Ball(BodyType::Dynamic, {0, 0, 0});
    desc.useGravity = false;
    desc.drag = 2.0f;
    desc.velocity = {3, 0, 0};
    const BodyId body = world.CreateBody(desc);
    world.Step(0.1f);
    // Drag divides the velocity instead of subtracting from it: 3 / (1 + 0.1 × 2) = 2.5.
    EXPECT_NEAR(world.Velocity(body).x, 3.0f / (1.0f + 0.1f * 2.0f), 1e-4f);
    EXPECT_EQ(world.Velocity(body).y, 0.0f);

    world.SetUseGravity(body, true);
    // Drag goes to zero so that the next step shows gravity alone: 9.81 × 0.1 = 0.981 downward.
    world.SetDrag(body, 0.0f);
    world.Step(0.1f);
    EXPECT_NEAR(world.Velocity(body).y, -0.981f, 1e-4f);
}

TEST(PhysicsWorldBodies, KinematicBodyPushesButIsNotPushed) {
    PhysicsWorld world;
    BodyDesc boxDesc = StaticBox({0, 0, 0}, {1, 1, 1});
    boxDesc.type = BodyType::Dynamic;
    boxDesc.useGravity = false;
    const BodyId box = world.CreateBody(boxDesc);
    const BodyId ram = world.CreateBody(Ball(BodyType::Kinematic, {-2, 0, 0}, 0.5f));
    for (int i = 1; i <= 50; ++i) {
        // The ram moves 0.05 per step from x -2 to 0.5 and meets the box when its centre is near
        // -1. It must end exactly where it was sent, however the box reacts, while the box must
        // have been pushed ahead of it.
        world.MoveKinematic(ram, {-2.0f + 0.05f * static_cast<float>(i), 0, 0}, glm::quat(1, 0, 0, 0));
        world.Step(kStep);
    }
    EXPECT_NEAR(world.Position(ram).x, 0.5f, 1e-5f);
    EXPECT_GT(world.Position(box).x, 0.9f);
}

TEST(PhysicsWorldBodies, StaleHandlesStayInvalidAfterTheSlotIsReused) {
    PhysicsWorld world;
    const BodyId old = world.CreateBody(Ball(BodyType::Dynamic, {0, 0, 0}));
    world.DestroyBody(old);
    const BodyId fresh = world.CreateBody(Ball(BodyType::Dynamic, {1, 2, 3}));
    // The new body takes over the freed slot, so the index alone cannot tell the two handles apart
    // and IsValid has to reject the old one.
    EXPECT_EQ(fresh.index, old.index);
    EXPECT_FALSE(world.IsValid(old));
    EXPECT_TRUE(world.IsValid(fresh));
    // Reading through a stale handle gives zero, not the position (1, 2, 3) of the body now in the
    // slot. The write below must not reach that body either.
    EXPECT_EQ(world.Position(old), glm::vec3(0.0f));
    world.SetVelocity(old, {5, 5, 5}); // harmless
    EXPECT_EQ(world.Velocity(fresh), glm::vec3(0.0f));
    EXPECT_GT(world.CreationId(fresh), 0u);
    EXPECT_FALSE(world.IsValid(BodyId{}));
    EXPECT_EQ(world.BodyCount(), 1u);
}

TEST(PhysicsWorldBodies, BecomingDynamicKeepsThePoseAndStartsFalling) {
    PhysicsWorld world;
    const BodyId part = world.CreateBody(Ball(BodyType::Kinematic, {0, 5, 0}, 0.2f));
    // A kinematic body ignores gravity, so this step leaves it at y 5. Changing the type must not
    // move it either; only the step after the change does.
    world.Step(kStep);
    EXPECT_EQ(world.Position(part).y, 5.0f);
    world.SetType(part, BodyType::Dynamic);
    world.SetVelocity(part, {1, 0, 0});
    EXPECT_EQ(world.Position(part).y, 5.0f);
    world.Step(kStep);
    EXPECT_LT(world.Position(part).y, 5.0f);
    EXPECT_GT(world.Position(part).x, 0.0f);
}

// --- parts -------------------------------------------------------------------------------------

PartDesc BoxPart(glm::vec3 position, std::uint64_t userData, int layer = 0) {
    PartDesc part;
    part.shape = ColliderShape::Box({1, 1, 1});
    part.position = position;
    part.layer = layer;
    part.userData = userData;
    return part;
}

TEST(PhysicsWorldParts, PartsMoveWithTheirBodyAndAreNamedByRaysAndOverlaps) {
    PhysicsWorld world;
    BodyDesc desc = StaticBox({10, 0, 0}, {1, 1, 1});
    desc.type = BodyType::Kinematic;
    desc.userData = 1;
    const BodyId body = world.CreateBody(desc);
    // The body's own shape is part 0, so an added part never gets that id and the count becomes 2.
    const PartId side = world.AddPart(body, BoxPart({0, 0, 3}, 2, 7));
    EXPECT_NE(side, 0u);
    EXPECT_EQ(world.PartCount(body), 2u);

    auto rayAlongX = [&](float z, std::uint32_t mask = kAllLayers) {
        return world.Raycast({0, 0, z}, {1, 0, 0}, 100.0f, mask);
    };
    auto hit = rayAlongX(3);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, body);
    EXPECT_EQ(hit->part, side);
    EXPECT_EQ(hit->partUserData, 2u);
    EXPECT_NEAR(hit->point.x, 9.5f, 1e-4f);
    EXPECT_FALSE(rayAlongX(3, ~(1u << 7))) << "the part's own layer";
    EXPECT_EQ(rayAlongX(0)->part, 0u);

    // The quarter turn carries the part's offset from (0, 0, 3) to (-3, 0, 0). Its centre is now
    // at x 17 and its near face at 16.5, ahead of the body's own box at 19.5. The ray is cast
    // without a step, so the teleport must take effect at once.
    world.Teleport(body, {20, 0, 0}, glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
    hit = rayAlongX(0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->part, side) << "turned a quarter, the side part now lies across the ray first";
    EXPECT_NEAR(hit->point.x, 16.5f, 1e-3f);

    std::array<BodyPart, 4> found{};
    ASSERT_EQ(world.OverlapSphereParts({20, 0, 0}, 0.2f, found), 1u);
    // SetPart replaces the whole description while the id stays the same. The offset of 6 is
    // turned with the body, which puts the part at x 20 - 6 = 14.
    world.SetPart(body, side, BoxPart({0, 0, 6}, 2, 7)); // further out: at x 14
    ASSERT_EQ(world.OverlapSphereParts({20, 0, 0}, 0.2f, found), 1u);
    EXPECT_EQ(found[0].part, 0u);
    ASSERT_EQ(world.OverlapSphereParts({14, 0, 0}, 0.2f, found), 1u);
    EXPECT_EQ(found[0].part, side);
    EXPECT_EQ(world.OverlapSphere({14, 0, 0}, 0.2f), (std::vector<BodyId>{body}));

    world.RemovePart(body, side);
    EXPECT_EQ(world.PartCount(body), 1u);
    EXPECT_FALSE(world.Part(body, side));
    EXPECT_EQ(world.OverlapSphereParts({14, 0, 0}, 0.2f, found), 0u);
}

TEST(PhysicsWorldParts, EachPartPairTouchesOnItsOwnAndARemovedPartEndsSilently) {
    PhysicsWorld world;
    const BodyId ground = world.CreateBody(StaticBox({0, -0.5f, 0}, {20, 1, 20}));
    BodyDesc desc = StaticBox({0, 0.5f, 0}, {1, 1, 1});
    desc.type = BodyType::Dynamic;
    desc.userData = 1;
    const BodyId body = world.CreateBody(desc); // resting on the ground from the start, on three feet
    const PartId left = world.AddPart(body, BoxPart({-2, 0, 0}, 2));
    const PartId right = world.AddPart(body, BoxPart({2, 0, 0}, 3));

    std::vector<std::pair<ContactEventType, PartId>> seen;
    for (int i = 0; i < 31; ++i) {
        // The left part goes just before the last step, so an exit event for it would show up in
        // that step's list.
        if (i == 30)
            world.RemovePart(body, left);
        world.Step(kStep);
        for (const auto& event : world.Events()) {
            EXPECT_EQ(event.first, ground);
            EXPECT_EQ(event.second, body);
            // The parts carry user data 1, 2 and 3 for ids 0, 1 and 2, so this ties each event to
            // the right part's data.
            EXPECT_EQ(event.secondPartUserData, event.secondPart + 1);
            seen.emplace_back(event.type, event.secondPart);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::pair<ContactEventType, PartId>>{{ContactEventType::CollisionEnter, 0},
                                                                       {ContactEventType::CollisionEnter, left},
                                                                       {ContactEventType::CollisionEnter, right}}))
        << "one enter per part, and no exit for the removed one";
}

TEST(PhysicsWorldParts, ABodyWeighsInWhereItsSolidPartsAre) {
    PhysicsWorld world;
    (void)world.CreateBody(StaticBox({0, -0.5f, 0}, {40, 1, 40}));
    BodyDesc desc = Trigger({0, 2, 0}, {1, 1, 1}); // its own part weighs nothing
    desc.type = BodyType::Dynamic;
    const BodyId body = world.CreateBody(desc);
    (void)world.AddPart(body, BoxPart({3, 0.5f, 0}, 2));
    for (int i = 0; i < 150; ++i)
        world.Step(kStep);
    EXPECT_NEAR(glm::angle(world.Rotation(body)), 0.0f, 1e-3f) << "rests on its part instead of toppling off it";
    EXPECT_NEAR(world.Position(body).y, 0.0f, 0.03f) << "the body's own pose stays at its origin";
    EXPECT_NEAR(world.Position(body).x, 0.0f, 0.03f);
}

// --- determinism ------------------------------------------------------------------------------

std::uint64_t StackTraceHash() {
    PhysicsWorld world;
    (void)world.CreateBody(StaticBox({0, -0.5f, 0}, {20, 1, 20}));
    std::vector<BodyId> boxes;
    for (int i = 0; i < 8; ++i) {
        // Small sideways shifts, gaps of 0.05 and a growing twist make the boxes land unevenly, so
        // the solver has many contacts to work through in the same order each time.
        BodyDesc desc = StaticBox(
            {0.05f * static_cast<float>(i % 3), 0.5f + 1.05f * static_cast<float>(i), 0}, {1, 1, 1});
        desc.type = BodyType::Dynamic;
        desc.rotation = glm::angleAxis(0.1f * static_cast<float>(i), glm::vec3(0, 1, 0));
        boxes.push_back(world.CreateBody(desc));
    }
    const BodyId ball = world.CreateBody(Ball(BodyType::Dynamic, {-6, 3, 0.2f}, 0.4f));
    // The ball flies into the stack from the side, which adds impacts between moving bodies.
    world.SetVelocity(ball, {8, 0, 0});

    std::uint64_t hash = 1469598103934665603ull; // FNV-1a over the raw bits of every pose
    auto mix = [&](float value) {
        std::uint32_t bits;
        // The raw bits are hashed so that a difference in the last bit of a float changes the
        // result, where a comparison with a tolerance would hide it.
        std::memcpy(&bits, &value, sizeof bits);
        for (int b = 0; b < 4; ++b) {
            hash ^= (bits >> (8 * b)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    for (int step = 0; step < 240; ++step) {
        world.Step(kStep);
        for (const BodyId box : boxes) {
            const glm::vec3 p = world.Position(box);
            const glm::quat q = world.Rotation(box);
            for (const float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z})
                mix(v);
        }
        // Events go into the hash in the order they are listed, so a changed event order shows
        // even when the poses agree.
        for (const auto& event : world.Events())
            mix(static_cast<float>(event.type) + 10.0f * static_cast<float>(world.CreationId(event.second)));
    }
    return hash;
}

// The two runs are compared with each other and not with a stored value, so a deliberate change to
// the solver does not break this test.
TEST(PhysicsWorldDeterminism, AFallingStackTracesTheSameTwice) {
    const std::uint64_t first = StackTraceHash();
    const std::uint64_t second = StackTraceHash();
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace Runtime
