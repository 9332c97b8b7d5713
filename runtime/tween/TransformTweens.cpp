/*
 * Creates tweens that move, scale, rotate or recolour things through getter and setter callbacks
 * handed to the current `TweenEngine`. Positions and scales are tweened directly as vectors.
 * Rotations and paths instead tween a progress number: a begin callback captures the starting
 * state and a show callback computes the pose from it. Transforms are held through `Ref`, so
 * callbacks that run after a transform is gone do nothing to it.
 */
#include "runtime/tween/TransformTweens.h"

#include <cmath>

#include <glm/gtc/matrix_access.hpp>

#include "runtime/tween/CatmullRomPath.h"

namespace Runtime {

namespace {

float Wrap360(float degrees) {
    // `fmod` keeps the sign of its input, so -90 stays -90 and is then lifted to 270.
    const float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

// The signed shortest turn from one angle to another, in (-180, 180].
float DeltaAngle(float from, float to) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340 and becomes
    // -20.
    float delta = Wrap360(to - from);
    if (delta > 180.0f)
        delta -= 360.0f;
    return delta;
}

glm::vec3 Degrees(glm::vec3 radians) {
    return glm::degrees(radians);
}

// Reads and writes the rotation in world or local space; the handle keeps a dead transform unread.
struct RotationAccess {
    Ref<Transform> transform;
    bool local = false;
    [[nodiscard]] glm::quat Get() const {
        Transform* t = transform.Get();
        // A dead transform reads as the identity rotation, and `Set` then skips the write.
        return t == nullptr ? glm::quat(1, 0, 0, 0) : local ? t->localRotation() : t->rotation();
    }
    void Set(const glm::quat& rotation) const {
        if (Transform* t = transform.Get())
            local ? t->SetLocalRotation(rotation) : t->SetRotation(rotation);
    }
};

std::shared_ptr<Tweener<glm::vec3>> TweenVector(Transform& transform, glm::vec3 end, float duration,
                                                glm::vec3 (*get)(const Transform&),
                                                void (*set)(Transform&, const glm::vec3&)) {
    // The callbacks outlive this call, so they capture the handle and not the reference.
    const Ref<Transform> ref(transform);
    auto tween =
        TweenEngine::Current().To<glm::vec3>([ref, get] { return ref ? get(*ref) : glm::vec3(0.0f); },
                                             [ref, set](const glm::vec3& value) {
                                                 if (Transform* t = ref.Get())
                                                     set(*t, value);
                                             },
                                             end, duration);
    tween->SetTarget(transform);
    return tween;
}

// Rotations and paths tween a progress from 0 to 1 (beyond 1 for incremental loops) and place the
// transform from state taken when the tween begins.
std::shared_ptr<Tweener<float>> TweenProgress(const Object& target, float duration,
                                              std::function<void()> begin, std::function<void(float)> show) {
    // The start value doubles as the hook for `begin`: whenever the engine asks for it, the
    // starting state is captured anew and progress starts at 0.
    auto tween = TweenEngine::Current().To<float>(
        [begin = std::move(begin)] {
            begin();
            return 0.0f;
        },
        [show = std::move(show)](const float& progress) { show(progress); }, 1.0f, duration);
    tween->SetTarget(target);
    return tween;
}

// Shared by the world and local rotation tweens. `change` holds degrees per axis for a progress of
// 1, and its meaning depends on the mode: an offset to the start angles, or a turn composed with
// the start rotation.
std::shared_ptr<Tweener<float>> Rotate(Transform& transform, glm::vec3 end, float duration, RotateMode mode,
                                       bool local) {
    struct State {
        RotationAccess access;
        glm::quat startRotation{1, 0, 0, 0};
        glm::vec3 startAngles{0.0f};
        glm::vec3 change{0.0f};
    };
    // Shared by both callbacks: `begin` fills it and `show` reads it.
    auto state = std::make_shared<State>();
    state->access = {Ref<Transform>(transform), local};
    auto begin = [state, end, mode] {
        state->startRotation = state->access.Get();
        state->startAngles = QuatToEuler(state->startRotation);
        switch (mode) {
        case RotateMode::Fast:
            // Each axis takes its shorter way round, so no axis turns more than 180 degrees.
            for (int axis = 0; axis < 3; ++axis)
                state->change[axis] = DeltaAngle(state->startAngles[axis], end[axis]);
            break;
        case RotateMode::FastBeyond360:
            // The plain difference keeps full turns: from 0 to 720 spins twice. Start angles are
            // read in the 0 to 360 range, so from 350 an end of 10 turns back by 340.
            state->change = end - state->startAngles;
            break;
        case RotateMode::WorldAxisAdd:
        case RotateMode::LocalAxisAdd:
            // Here `end` is the amount to turn, not an orientation to reach.
            state->change = end;
            break;
        }
    };
    auto show = [state, mode](float progress) {
        // Computed from the captured start each time, so rounding does not build up over frames.
        const glm::vec3 turn = state->change * progress;
        switch (mode) {
        case RotateMode::Fast:
        case RotateMode::FastBeyond360:
            state->access.Set(EulerToQuat(state->startAngles + turn));
            break;
        case RotateMode::WorldAxisAdd:
            // Multiplying on the left turns about the fixed axes of the space being written: the
            // world's, or the parent's for a local tween.
            state->access.Set(EulerToQuat(turn) * state->startRotation);
            break;
        case RotateMode::LocalAxisAdd:
            // Multiplying on the right turns about the transform's own axes as they stood at the
            // start.
            state->access.Set(state->startRotation * EulerToQuat(turn));
            break;
        }
    };
    return TweenProgress(transform, duration, std::move(begin), std::move(show));
}

} // namespace

// Applies z first, then x, then y. `QuatToEuler` relies on this order, so the two must change
// together.
glm::quat EulerToQuat(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Returns angles wrapped to the 0 to 360 range. The same rotation can have several angle triples,
// so the input of `EulerToQuat` may not come back: (100, 0, 0) reads as (80, 180, 180).
glm::vec3 QuatToEuler(glm::quat rotation) {
    // R = Ry * Rx * Rz: element (row 1, column 2) is -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // glm indexes columns first, so `m[2][1]` is column 2, row 1. Rounding can push the value just
    // past 1, where `asin` would give NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    glm::vec3 radians;
    radians.x = std::asin(sinX);
    if (std::abs(sinX) < 0.9999f) {
        radians.y = std::atan2(m[2][0], m[2][2]);
        radians.z = std::atan2(m[0][1], m[1][1]);
    } else { // looking straight up or down: y and z turn about the same axis
        // Near the poles both arguments used above for y approach 0. The joint turn is given to y
        // and z is set to 0: x = 90, y = 50, z = 20 reads back as y = 30.
        radians.y = std::atan2(-m[0][2], m[0][0]);
        radians.z = 0.0f;
    }
    const glm::vec3 degrees = Degrees(radians);
    return {Wrap360(degrees.x), Wrap360(degrees.y), Wrap360(degrees.z)};
}

std::shared_ptr<Tweener<glm::vec3>> TweenMove(Transform& transform, glm::vec3 end, float duration) {
    return TweenVector(
        transform, end, duration, [](const Transform& t) { return t.position(); },
        [](Transform& t, const glm::vec3& v) { t.SetPosition(v); });
}

std::shared_ptr<Tweener<glm::vec3>> TweenLocalMove(Transform& transform, glm::vec3 end, float duration) {
    return TweenVector(
        transform, end, duration, [](const Transform& t) { return t.localPosition(); },
        [](Transform& t, const glm::vec3& v) { t.SetLocalPosition(v); });
}

std::shared_ptr<Tweener<glm::vec3>> TweenScale(Transform& transform, glm::vec3 end, float duration) {
    return TweenVector(
        transform, end, duration, [](const Transform& t) { return t.localScale(); },
        [](Transform& t, const glm::vec3& v) { t.SetLocalScale(v); });
}

std::shared_ptr<Tweener<glm::vec3>> TweenScale(Transform& transform, float end, float duration) {
    return TweenScale(transform, glm::vec3(end), duration);
}

std::shared_ptr<Tweener<float>> TweenRotate(Transform& transform, glm::vec3 eulerDegrees, float duration,
                                            RotateMode mode) {
    return Rotate(transform, eulerDegrees, duration, mode, false);
}

std::shared_ptr<Tweener<float>> TweenLocalRotate(Transform& transform, glm::vec3 eulerDegrees, float duration,
                                                 RotateMode mode) {
    return Rotate(transform, eulerDegrees, duration, mode, true);
}

// Moves along a smooth open curve from the transform's position at the start of the tween through
// each waypoint. The waypoints are in parent space when `local` is set, otherwise in world space.
std::shared_ptr<Tweener<float>> TweenPath(Transform& transform, std::vector<glm::vec3> waypoints,
                                          float duration, bool local) {
    struct State {
        Ref<Transform> transform;
        bool local = false;
        std::vector<glm::vec3> waypoints;
        std::unique_ptr<CatmullRomPath> path;
    };
    // Held by pointer because `std::function` needs copyable callbacks and the state owns a
    // `unique_ptr`.
    auto state = std::make_shared<State>();
    state->transform = Ref<Transform>(transform);
    state->local = local;
    state->waypoints = std::move(waypoints);
    auto begin = [state] {
        Transform* t = state->transform.Get();
        std::vector<glm::vec3> points;
        points.reserve(state->waypoints.size() + 1);
        // The current position becomes the first point, so the motion starts without a jump. With
        // no waypoints it is the only point and the transform stays there.
        points.push_back(t == nullptr ? glm::vec3(0.0f) : state->local ? t->localPosition() : t->position());
        // Copied, not moved, so the waypoints are still there if `begin` runs again.
        points.insert(points.end(), state->waypoints.begin(), state->waypoints.end());
        state->path = std::make_unique<CatmullRomPath>(std::move(points));
    };
    auto show = [state](float progress) {
        Transform* t = state->transform.Get();
        if (t == nullptr || !state->path)
            return;
        // Progress is a share of the curve's length, so unevenly spaced waypoints do not change
        // the speed.
        const glm::vec3 point = state->path->PointAt(progress);
        state->local ? t->SetLocalPosition(point) : t->SetPosition(point);
    };
    return TweenProgress(transform, duration, std::move(begin), std::move(show));
}

std::shared_ptr<Tweener<glm::vec4>> TweenColor(std::function<glm::vec4()> getter,
                                               std::function<void(const glm::vec4&)> setter, glm::vec4 end,
                                               float duration, const Object* target) {
    auto tween = TweenEngine::Current().To<glm::vec4>(std::move(getter), std::move(setter), end, duration);
    // A null target is allowed and leaves the tween without one.
    if (target != nullptr)
        tween->SetTarget(*target);
    return tween;
}

std::shared_ptr<Tweener<float>> TweenAlpha(std::function<glm::vec4()> getter,
                                           std::function<void(const glm::vec4&)> setter, float end,
                                           float duration, const Object* target) {
    // The getter is copied into both callbacks. Arguments are evaluated in no fixed order, so
    // moving it into one could leave the other with an empty function.
    auto tween = TweenEngine::Current().To<float>([getter] { return getter().a; },
                                                  [getter, setter = std::move(setter)](const float& alpha) {
                                                      // Reads the colour afresh at each write, so red,
                                                      // green and blue changed by other code during the
                                                      // tween are kept.
                                                      glm::vec4 colour = getter();
                                                      colour.a = alpha;
                                                      setter(colour);
                                                  },
                                                  end, duration);
    if (target != nullptr)
        tween->SetTarget(*target);
    return tween;
}

} // namespace Runtime
