/*
 * Checks tweens from single ease values up to sequences, loops, kills, rotations and paths. A
 * tween reads its start through a getter or transform, and engine updates move it on and write the
 * new value back. The tests call Update themselves, mostly through Run, so time moves in known
 * steps and a value can be compared at an exact moment. Tweens that are checked midway use a
 * linear ease, which makes the expected value the elapsed share of the way.
 */
#include "runtime/tween/CatmullRomPath.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/TransformTweens.h"
#include "runtime/tween/TweenEngine.h"

#include "runtime/objects/World.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Runtime {
namespace {

// --- eases ------------------------------------------------------------------------------------

struct EaseCase {
    Ease ease;
    float t;
    float overshoot;
    float expected;
};

class EaseValues : public testing::TestWithParam<EaseCase> {};

TEST_P(EaseValues, FollowTheStandardCurves) {
    const EaseCase c = GetParam();
    EXPECT_NEAR(EaseValue(c.ease, c.t, c.overshoot), c.expected, 1e-5f);
}

// OutCubic at 0.5 is 1 - 0.5^3 = 0.875. OutBack at 0.5 with overshoot 8 is 1 - 9 * 0.125 + 8 *
// 0.25 = 1.875, so an ease may pass 1 on its way. The last two rows have a time outside 0 to 1 and
// are held at the ends.
INSTANTIATE_TEST_SUITE_P(Table, EaseValues,
                         testing::Values(EaseCase{Ease::Linear, 0.3f, kDefaultOvershoot, 0.3f},
                                         EaseCase{Ease::InCubic, 0.5f, kDefaultOvershoot, 0.125f},
                                         EaseCase{Ease::OutCubic, 0.5f, kDefaultOvershoot, 0.875f},
                                         EaseCase{Ease::InOutCubic, 0.25f, kDefaultOvershoot, 0.0625f},
                                         EaseCase{Ease::InOutCubic, 0.75f, kDefaultOvershoot, 0.9375f},
                                         EaseCase{Ease::OutBack, 0.5f, kDefaultOvershoot, 1.0876975f},
                                         EaseCase{Ease::OutBack, 0.5f, 8.0f, 1.875f},
                                         EaseCase{Ease::OutElastic, 0.5f, kDefaultOvershoot, 1.015625f},
                                         EaseCase{Ease::OutBounce, 0.5f, kDefaultOvershoot, 0.765625f},
                                         EaseCase{Ease::OutBounce, 0.9f, kDefaultOvershoot, 0.988125f},
                                         EaseCase{Ease::OutQuad, 0.5f, kDefaultOvershoot, 0.75f},
                                         EaseCase{Ease::OutCubic, 1.5f, kDefaultOvershoot, 1.0f},
                                         EaseCase{Ease::InCubic, -1.0f, kDefaultOvershoot, 0.0f}));

TEST(EaseValues, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the numeric values up to OutQuad, so an ease numbered after it isn't covered unless
    // the bound moves too.
    for (int e = 0; e <= static_cast<int>(Ease::OutQuad); ++e) {
        EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f) << e;
        EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f, 1e-6f) << e;
    }
}

// --- engine -----------------------------------------------------------------------------------

class TweenEngineTest : public testing::Test {
protected:
    // A float that a tween drives, with its history.
    struct Value {
        float value = 0.0f;
        // Getter and setter hold the address of this object, so it must not move or die while the
        // engine still updates the tween.
        std::shared_ptr<Tweener<float>> To(TweenEngine& engine, float end, float duration) {
            auto tween = engine.To<float>([this] { return value; }, [this](const float& v) { value = v; },
                                          end, duration);
            tween->SetEase(Ease::Linear);
            return tween;
        }
    };

    // Feeds the same step to game time and real time. The 1e-4 taken off the end keeps rounding in
    // the sum from adding a step: 0.5 s at 0.05 gives 10 updates, not 11.
    void Run(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            engine.Update(dt, dt);
    }

    World world;
    TweenEngine engine;
};

TEST_F(TweenEngineTest, SequenceRunsTweensAnIntervalAndACallbackInOrder) {
    Value x;
    std::vector<std::string> log;
    auto sequence = engine.CreateSequence();
    // On the timeline x goes from 0 to 1 in the first second, rests until 1.5 s, where the
    // callback comes, and goes from 1 to 3 until 2.5 s.
    sequence->Append(x.To(engine, 1.0f, 1.0f))
        .AppendInterval(0.5f)
        .AppendCallback([&] { log.push_back("callback at x=" + std::to_string(static_cast<int>(x.value))); })
        .Append(x.To(engine, 3.0f, 1.0f));
    sequence->OnComplete([&] { log.push_back("complete"); });
    EXPECT_FLOAT_EQ(sequence->Duration(), 2.5f);

    struct Probe {
        float after;
        float x;
        std::size_t logged;
    };
    // Carries on across the probes, so each one adds only the missing steps; 0.25 is exact as a
    // float and the sum doesn't drift.
    float time = 0.0f;
    for (const Probe probe : {Probe{0.5f, 0.5f, 0}, Probe{1.25f, 1.0f, 0}, Probe{1.5f, 1.0f, 1},
                              Probe{2.0f, 2.0f, 1}, Probe{2.5f, 3.0f, 2}, Probe{4.0f, 3.0f, 2}}) {
        while (time < probe.after - 1e-4f) {
            engine.Update(0.25f, 0.25f);
            time += 0.25f;
        }
        EXPECT_NEAR(x.value, probe.x, 1e-4f) << "at " << probe.after;
        EXPECT_EQ(log.size(), probe.logged) << "at " << probe.after;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"callback at x=1", "complete"}));
    EXPECT_FALSE(sequence->IsActive());
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST_F(TweenEngineTest, AppendedTweensStartFromWhereTheTimelineLeftThem) {
    Value x;
    auto sequence = engine.CreateSequence();
    // Both tweens are made while x is 0. The second has to read its start when its turn comes:
    // half way from 4 to 2 is 3, while a start of 0 would give 1.
    sequence->Append(x.To(engine, 4.0f, 1.0f)).Append(x.To(engine, 2.0f, 1.0f));
    Run(1.5f, 0.25f);
    EXPECT_NEAR(x.value, 3.0f, 1e-4f) << "second tween goes 4 -> 2, not 0 -> 2";
}

TEST_F(TweenEngineTest, JoinedTweensRunTogether) {
    Value a;
    Value b;
    auto sequence = engine.CreateSequence();
    // Join starts b together with a, the tween appended before it, at 1 s. At 2 s a is done and b
    // is half way to 2; b ends last, so the sequence lasts 3 s.
    sequence->AppendInterval(1.0f).Append(a.To(engine, 1.0f, 1.0f)).Join(b.To(engine, 2.0f, 2.0f));
    Run(2.0f, 0.25f);
    EXPECT_NEAR(a.value, 1.0f, 1e-4f);
    EXPECT_NEAR(b.value, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(sequence->Duration(), 3.0f);
}

TEST_F(TweenEngineTest, KillByTargetStopsOnlyThatTargetsTweens) {
    GameObject& first = world.CreateGameObject("first");
    GameObject& second = world.CreateGameObject("second");
    // The free functions take no engine, yet their tweens belong to the fixture's engine, as the
    // Kill counts below show.
    auto move = TweenLocalMove(first.transform(), {10, 0, 0}, 1.0f);
    auto scale = TweenScale(first.transform(), 2.0f, 1.0f);
    auto other = TweenLocalMove(second.transform(), {10, 0, 0}, 1.0f);
    for (auto* tween : {static_cast<Tween*>(move.get()), static_cast<Tween*>(scale.get()),
                        static_cast<Tween*>(other.get())})
        tween->SetEase(Ease::Linear);
    bool killedCallback = false;
    move->OnKill([&] { killedCallback = true; });
    Run(0.5f);
    const glm::vec3 stopped = first.transform().localPosition();

    EXPECT_EQ(engine.Kill(first.transform()), 2u);
    EXPECT_TRUE(killedCallback);
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(engine.IsTweening(first.transform()));
    Run(0.25f);
    EXPECT_EQ(first.transform().localPosition(), stopped);
    // The other tween has run 0.75 s of its 1 s, which is 7.5 of 10.
    EXPECT_NEAR(second.transform().localPosition().x, 7.5f, 1e-3f);
    EXPECT_EQ(engine.Kill(first.transform()), 0u);
}

TEST_F(TweenEngineTest, KillWithCompleteJumpsToTheEnd) {
    GameObject& object = world.CreateGameObject();
    bool completed = false;
    TweenLocalMove(object.transform(), {4, 0, 0}, 1.0f)->OnComplete([&] { completed = true; });
    Run(0.1f);
    // With true the tween jumps to its end value and reports completion, though only 0.1 s of its
    // 1 s has passed.
    EXPECT_EQ(engine.Kill(object.transform(), true), 1u);
    EXPECT_TRUE(completed);
    EXPECT_EQ(object.transform().localPosition(), glm::vec3(4, 0, 0));
}

TEST_F(TweenEngineTest, UnscaledTweenAdvancesWhileTimeScaleIsZero) {
    Value scaled;
    Value unscaled;
    (void)scaled.To(engine, 1.0f, 1.0f);
    unscaled.To(engine, 1.0f, 1.0f)->SetUnscaled();
    for (int i = 0; i < 5; ++i)
        engine.Update(0.0f, 0.1f); // game time stopped, real time goes on
    EXPECT_EQ(scaled.value, 0.0f);
    EXPECT_NEAR(unscaled.value, 0.5f, 1e-5f);
}

TEST_F(TweenEngineTest, DestroyedTargetKillsItsTweenWithoutTouchingIt) {
    GameObject& object = world.CreateGameObject();
    int updates = 0;
    bool completed = false;
    auto tween = TweenLocalMove(object.transform(), {1, 0, 0}, 1.0f);
    tween->OnUpdate([&] { ++updates; }).OnComplete([&] { completed = true; });
    Run(0.2f);
    // Without an update before the destruction, the unchanged count below would prove nothing.
    ASSERT_GT(updates, 0);
    const int before = updates;

    world.Destroy(object);
    Run(0.2f); // destruction pending: the object is silent already
    world.CollectDestroyed();
    Run(1.0f);
    EXPECT_EQ(updates, before);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST_F(TweenEngineTest, OwnerTargetEndsWithItsOwner) {
    auto owner = std::make_shared<int>(0);
    Value v;
    v.To(engine, 1.0f, 1.0f)->SetTarget(owner, 7);
    Run(0.5f);
    // Drops the last reference to the owner, so the tween ends where it stood at 0.5 s and doesn't
    // reach 1.
    owner.reset();
    Run(0.5f);
    EXPECT_NEAR(v.value, 0.5f, 1e-4f);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

struct LoopCase {
    LoopType type;
    // Seconds after the start delay, not since the tween was made.
    float at;
    float expected;
};

class TweenLoops : public TweenEngineTest, public testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, ThreeCyclesOfZeroToOne) {
    const LoopCase c = GetParam();
    Value v;
    v.To(engine, 1.0f, 1.0f)->SetLoops(3, c.type).SetDelay(0.5f);
    Run(0.5f + c.at, 0.125f);
    EXPECT_NEAR(v.value, c.expected, 1e-4f);
}

// A cycle lasts 1 s. At 1.25 s the second one is a quarter through: Restart gives 0.25, Yoyo runs
// back and gives 0.75, Incremental adds the finished cycle and gives 1.25. The rows at 3.5 s lie
// past the end and show the value that stays: 1, or 3 for Incremental.
INSTANTIATE_TEST_SUITE_P(
    Table, TweenLoops,
    testing::Values(LoopCase{LoopType::Restart, 0.25f, 0.25f}, LoopCase{LoopType::Restart, 1.25f, 0.25f},
                    LoopCase{LoopType::Restart, 3.5f, 1.0f}, LoopCase{LoopType::Yoyo, 1.25f, 0.75f},
                    LoopCase{LoopType::Yoyo, 2.25f, 0.25f}, LoopCase{LoopType::Yoyo, 3.5f, 1.0f},
                    LoopCase{LoopType::Incremental, 1.25f, 1.25f},
                    LoopCase{LoopType::Incremental, 2.25f, 2.25f},
                    LoopCase{LoopType::Incremental, 3.5f, 3.0f}));

TEST_F(TweenEngineTest, EndlessYoyoSequenceSwingsBackAndForth) {
    Value v;
    auto sequence = engine.CreateSequence();
    sequence->Append(v.To(engine, 2.0f, 1.0f));
    // A count of -1 loops without end.
    sequence->SetLoops(-1, LoopType::Yoyo).SetAutoKill(false);
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        Run(0.5f, 0.25f);
        seen.push_back(v.value);
    }
    // There and back takes 2 s, so four samples half a second apart make one full swing, and the
    // second four show that it repeats.
    const std::vector<float> expected{1, 2, 1, 0, 1, 2, 1, 0};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-4f) << i;
    EXPECT_TRUE(sequence->IsPlaying());
}

TEST_F(TweenEngineTest, DelayedCallRunsOnceAfterItsDelay) {
    int calls = 0;
    (void)engine.DelayedCall(1.0f, [&] { ++calls; });
    // Nine steps stop short of 1 s; the ten that follow cross it and go on, which would show up a
    // repeated call.
    Run(0.9f, 0.1f);
    EXPECT_EQ(calls, 0);
    Run(1.0f, 0.1f);
    EXPECT_EQ(calls, 1);
}

// --- rotations and paths ------------------------------------------------------------------------

struct RotateCase {
    const char* name;
    float startZ;
    // The target angle in the two Fast modes, but the amount to turn by in the two Add modes.
    float endZ;
    RotateMode mode;
    float at; // fraction of the tween
    float expectedZ;
};

class TweenRotations : public TweenEngineTest, public testing::WithParamInterface<RotateCase> {};

TEST_P(TweenRotations, TurnTheWayTheModeSays) {
    const RotateCase c = GetParam();
    GameObject& object = world.CreateGameObject();
    object.transform().SetLocalRotation(EulerToQuat({0, 0, c.startZ}));
    TweenLocalRotate(object.transform(), {0, 0, c.endZ}, 1.0f, c.mode)->SetEase(Ease::Linear);
    Run(c.at, 0.125f);
    const glm::quat expected = EulerToQuat({0, 0, c.expectedZ});
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped; 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(object.transform().localRotation(), expected)), 1.0f, 1e-4f) << c.name;
}

// From 130 to -130, FastBeyond360 counts down through 0, so a quarter of the 260 degrees gives 130
// - 65 = 65. Fast takes the short way of 100 degrees up to 230, with 180 in the middle. The Add
// rows give 10 + 90 / 2 = 55, and a quarter of -360 is -90, the same as 270.
INSTANTIATE_TEST_SUITE_P(
    Table, TweenRotations,
    testing::Values(RotateCase{"beyond360_mid", 130, -130, RotateMode::FastBeyond360, 0.5f, 0},
                    RotateCase{"beyond360_quarter", 130, -130, RotateMode::FastBeyond360, 0.25f, 65},
                    RotateCase{"fast_short_way", 130, -130, RotateMode::Fast, 0.5f, 180},
                    RotateCase{"add_full_turn", 0, -360, RotateMode::LocalAxisAdd, 0.25f, 270},
                    RotateCase{"world_add", 10, 90, RotateMode::WorldAxisAdd, 0.5f, 55}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EulerAngles, RoundTripThroughQuaternions) {
    for (const glm::vec3 angles : {glm::vec3(10, 20, 30), glm::vec3(80, 350, 5), glm::vec3(300, 120, 200)}) {
        const glm::quat q = EulerToQuat(angles);
        // Compares rotations, not angles, since different angle triples can describe the same
        // turn; only the simple triple below has to come back number for number.
        EXPECT_NEAR(std::abs(glm::dot(EulerToQuat(QuatToEuler(q)), q)), 1.0f, 1e-5f);
    }
    const glm::vec3 simple = QuatToEuler(EulerToQuat({10, 20, 30}));
    EXPECT_NEAR(simple.x, 10.0f, 1e-3f);
    EXPECT_NEAR(simple.y, 20.0f, 1e-3f);
    EXPECT_NEAR(simple.z, 30.0f, 1e-3f);
}

TEST(CatmullRomPathTest, PassesThroughEveryPointAtEvenSpeed) {
    const CatmullRomPath path({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
    EXPECT_EQ(path.PointAt(0.0f), glm::vec3(0, 0, 0));
    EXPECT_NEAR(glm::distance(path.PointAt(1.0f), glm::vec3(3, 1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(path.SegmentPoint(1, 0.0f), glm::vec3(1, 1, 0)), 0.0f, 1e-6f);
    // Symmetric curve: its middle is the middle point of the middle segment.
    EXPECT_NEAR(glm::distance(path.PointAt(0.5f), glm::vec3(1.5f, 0.5f, 0)), 0.0f, 1e-2f);
    // Even speed: equal fractions cover equal lengths.
    const float first = glm::distance(path.PointAt(0.0f), path.PointAt(0.1f));
    const float later = glm::distance(path.PointAt(0.6f), path.PointAt(0.7f));
    // Straight distances stand in for lengths along the curve, so a difference of 2% of the path
    // is allowed.
    EXPECT_NEAR(first, later, 0.02f * path.Length());
}

TEST_F(TweenEngineTest, PathTweenEndsOnTheLastWaypoint) {
    GameObject& object = world.CreateGameObject();
    object.transform().SetPosition({0, 0, 0});
    // The object's own position is the start, and the list holds only the points after it. The
    // three points mirror each other about x = 2, so half the length is reached at (2, 2).
    TweenPath(object.transform(), {{2, 2, 0}, {4, 0, 0}}, 1.0f)->SetEase(Ease::Linear);
    Run(0.5f, 0.25f);
    EXPECT_NEAR(object.transform().position().x, 2.0f, 0.05f);
    EXPECT_NEAR(object.transform().position().y, 2.0f, 0.15f);
    Run(0.5f, 0.25f);
    EXPECT_NEAR(glm::distance(object.transform().position(), glm::vec3(4, 0, 0)), 0.0f, 1e-4f);
}

TEST_F(TweenEngineTest, ColourAndAlphaTweens) {
    glm::vec4 colour(1, 1, 1, 1);
    // Reads the colour through a reference when called, so the alpha tween below starts from the
    // green left by the first tween.
    auto get = [&] {
        return colour;
    };
    auto set = [&](const glm::vec4& c) {
        colour = c;
    };
    TweenColor(get, set, {0, 1, 0, 1}, 1.0f)->SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(colour.r, 0.5f, 1e-4f);
    EXPECT_NEAR(colour.g, 1.0f, 1e-4f);
    Run(0.5f);
    // Starts once the first tween has had its full second; from here only alpha may change, from 1
    // toward 0.
    TweenAlpha(get, set, 0.0f, 1.0f)->SetEase(Ease::Linear);
    Run(0.25f);
    EXPECT_NEAR(colour.a, 0.75f, 1e-4f);
    EXPECT_NEAR(colour.g, 1.0f, 1e-4f);
    EXPECT_NEAR(colour.r, 0.0f, 1e-4f);
}

} // namespace
} // namespace Runtime
