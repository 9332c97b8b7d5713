/*
 * Sends a burst of coins from a point of the interface to a target, more coins for larger amounts.
 * `BuildCurrencyAnimation` sets up a separate stage with its own camera, a coin to copy and the
 * controller, whose `Awake` creates a pool and fills it over several frames. The controller's
 * `Play` translates both ends into the stage's space, has `CoinsForAmount` choose the number of
 * coins and starts pooled coins one after another. A coin runs its own tween sequence, then hides
 * and gives itself back, so the pool must outlive the flights.
 */
#include "game/ui/CurrencyAnimation.h"

#include "core/logging/Log.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/random/Random.h"
#include "game/GameLayers.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/tween/TransformTweens.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game::UI {

// --- One coin ------------------------------------------------------------------------------------

float CurrencyObject::Play(int index, glm::vec3 startPosition, glm::vec3 endPosition, float startDelay,
                           float spreadRange, float flightDelay, float flightTime, float spreadTime,
                           float startScale, CurrencyPool* objectPool) {
    // Later coins sit further back so the earlier ones stay on top.
    auto& self = transform();
    // At scale 1 the first three coins start at depths 2, 2.4 and 2.8; the z of `startPosition` is
    // not used here.
    self.SetPosition({startPosition.x, startPosition.y, static_cast<float>(index) * 0.4f * startScale + 2.0f});
    gameObject().SetActive(true);

    auto& random = Runtime::Random::Global();
    glm::vec3 direction(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), 0.0f);
    // A zero vector has no direction and normalising it would give invalid numbers, so that draw
    // leaves the coin spreading on the spot.
    randomDirection = glm::length(direction) > 0.0f ? glm::normalize(direction) : glm::vec3(0.0f);
    self.SetLocalScale(glm::vec3(startScale));
    if (auto* spun = model.Get())
        spun->SetLocalRotation(Runtime::EulerToQuat(startRotation));
    const float distance = random.Range(0.0f, spreadRange);
    const int turns = random.Range(1, maxRotations);

    // A coin started again in mid-flight must drop its old sequence, or two would move it at once
    // and the old one could hand it back to the pool early.
    if (sequence_ != nullptr) {
        Velmora::Log::Error("Kill");
        auto running = std::move(sequence_);
        running->Kill();
    }

    auto* engine = Runtime::TweenEngine::TryCurrent();
    const float total = startDelay + spreadTime + flightDelay + flightTime;
    // Without tweens the coin jumps to its final state and returns to the pool at once. The caller
    // still gets the full planned time, so whatever it has timed to the arrival keeps its pace.
    if (engine == nullptr) {
        self.SetPosition(endPosition);
        self.SetLocalScale(glm::vec3(1.0f));
        gameObject().SetActive(false);
        if (objectPool != nullptr)
            objectPool->Release(Runtime::Ref<CurrencyObject>(this));
        return total;
    }

    const glm::vec3 spreadPoint = startPosition + randomDirection * distance;
    auto sequence = engine->CreateSequence();
    sequence->AppendInterval(startDelay);
    // The particles wait for the coin's own start delay and are reached through a `Ref`, so they
    // are skipped if they have been destroyed meanwhile.
    sequence->AppendCallback([particles = spawnParticles] {
        if (auto* live = particles.Get())
            live->Play();
    });
    if (auto move = Runtime::TweenMove(self, spreadPoint, spreadTime)) {
        move->SetEase(Runtime::Ease::OutCubic);
        sequence->Append(move);
    }
    sequence->AppendInterval(flightDelay);
    if (auto flight = Runtime::TweenMove(self, endPosition, flightTime)) {
        flight->SetEase(Runtime::Ease::InOutCubic);
        sequence->Append(flight);
        // The coin reaches full size as it lands: `Join` runs the growth beside the flight. The
        // limit is so small that in practice just a start scale of exactly 1 skips it.
        if (std::abs(startScale - 1.0f) > std::numeric_limits<float>::denorm_min()) {
            if (auto grow = Runtime::TweenScale(self, 1.0f, flightTime)) {
                grow->SetEase(Runtime::Ease::InOutCubic);
                sequence->Join(grow);
            }
        }
    }
    // The spin is inserted at the start delay and lasts for spread, pause and flight together, so
    // it begins with the first movement and stops on arrival without lengthening the sequence.
    // With the values set below that is 0.3 + 0.2 + 0.6 = 1.1 seconds.
    if (auto* spun = model.Get()) {
        if (auto spin = Runtime::TweenRotate(*spun, {0.0f, rotationStep * static_cast<float>(turns), 0.0f},
                                             spreadTime + flightDelay + flightTime,
                                             Runtime::RotateMode::WorldAxisAdd)) {
            spin->SetEase(Runtime::Ease::Linear);
            sequence->Insert(startDelay, spin);
        }
    }
    // The coin is held through a `Ref` because it may be destroyed first. The pool is a bare
    // pointer, which holds as long as the controller that owns it does; the coins are children of
    // that controller.
    Runtime::Ref<CurrencyObject> coin(this);
    sequence->OnComplete([coin, objectPool] {
        auto* live = coin.Get();
        if (live == nullptr)
            return;
        // Cleared before the release, so the next `Play` of this coin does not take the finished
        // sequence for a running one.
        live->sequence_ = nullptr;
        live->gameObject().SetActive(false);
        if (objectPool != nullptr)
            objectPool->Release(coin);
    });
    sequence->SetTarget(gameObject());
    sequence_ = sequence;
    return sequence->Duration();
}

// Ends the flight with the coin, so that no tween goes on writing to its transform.
void CurrencyObject::OnDestroy() {
    if (auto running = std::move(sequence_))
        running->Kill();
}

// --- Bands ---------------------------------------------------------------------------------------

CoinBand CoinsForAmount(std::int64_t count, const std::vector<glm::vec2>& amountRanges,
                        const std::vector<glm::vec2>& particlesRanges, std::size_t spreadRangeCount) {
    // A band counts if all three lists describe it, so the shortest list sets the limit and the
    // returned band fits each of them.
    const std::size_t bands = std::min({amountRanges.size(), particlesRanges.size(), spreadRangeCount});
    if (bands == 0)
        return {};
    const auto amount = static_cast<double>(count);
    CoinBand result;
    // Searched from the top, so the higher band wins if two overlap. The lower bound belongs to a
    // band and the upper does not: with the ranges set below, 100 falls into the second band. An
    // amount outside them all keeps the default band.
    for (std::size_t i = bands; i-- > 0;) {
        if (amountRanges[i].x <= amount && amount < amountRanges[i].y) {
            result.band = static_cast<int>(i);
            break;
        }
    }
    const glm::vec2 range = amountRanges[static_cast<std::size_t>(result.band)];
    const glm::vec2 coins = particlesRanges[static_cast<std::size_t>(result.band)];
    // The amount's place within its band sets the number. For 550 in 100 to 1000 the share is 0.5,
    // and between 10 and 15 coins that gives 12.5, cut to 12. The clamp holds amounts outside the
    // band to its ends, and an empty range counts as 0 instead of dividing by zero.
    const double t = range.y > range.x ? std::clamp((amount - range.x) / (range.y - range.x), 0.0, 1.0) : 0.0;
    const double n = coins.x + (coins.y - coins.x) * t;
    // Converting a double too large for an int is undefined in C++, so the value is capped first.
    result.coins = n >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                              : static_cast<int>(n);
    return result;
}

// --- The controller ------------------------------------------------------------------------------

CurrencyAnimationController::CurrencyAnimationController(const CurrencyAnimationController& other)
    : Cloneable(other), objectPoolSize(other.objectPoolSize), coinTemplate(other.coinTemplate),
      animationCamera(other.animationCamera), uiCamera(other.uiCamera), allSpreadTime(other.allSpreadTime),
      flightTime(other.flightTime), spreadTime(other.spreadTime), defaultTarget(other.defaultTarget),
      amountRanges(other.amountRanges), particlesRanges(other.particlesRanges), spreadRanges(other.spreadRanges),
      targetParticles(other.targetParticles) {}

// The pool has to exist before the routine starts, because the routine's loop ends as soon as it
// finds none.
void CurrencyAnimationController::Awake() {
    objectPool_ = std::make_unique<CurrencyPool>(
        [this] { return Runtime::Ref<CurrencyObject>(CreateObject()); },
        [this](const Runtime::Ref<CurrencyObject>& coin) { DestroyObject(coin.Get()); });
    StartRoutine(PopulatePool());
}

// Returns null without a template, which `Play` meets as an empty coin. Copies are inactive until
// `Play` switches them on, so coins waiting in the pool are not seen.
CurrencyObject* CurrencyAnimationController::CreateObject() {
    auto* original = coinTemplate.Get();
    if (original == nullptr)
        return nullptr;
    auto& copy = gameObject().world().Instantiate(original->gameObject(), &transform());
    copy.SetActive(false);
    ++createdCount_;
    return copy.GetComponent<CurrencyObject>();
}

void CurrencyAnimationController::DestroyObject(CurrencyObject* coin) {
    if (coin != nullptr)
        gameObject().world().Destroy(coin->gameObject());
}

// Asks for a growing pool size frame by frame, which spreads the cost of the copies. Were
// `kCoinsPerFrame` 4, a target of 30 would be reached by 4, 8 and so on to 28, then 30. Pool and
// template are tested again after each wait, since either may have gone.
Runtime::Routine CurrencyAnimationController::PopulatePool() {
    const auto target = static_cast<std::int32_t>(objectPoolSize);
    for (std::int32_t size = kCoinsPerFrame; objectPool_ != nullptr && coinTemplate.Get() != nullptr;
         size += kCoinsPerFrame) {
        objectPool_->Populate(std::min(size, target));
        if (size >= target)
            break;
        co_await Runtime::NextFrame{};
    }
}

// Without an interface camera the canvas is an overlay: its points are screen pixels, placed this
// far before the animation camera.
constexpr float kOverlayDepth = 10.0f;

// Walks up from the target to the nearest canvas, whose size is the one its points are measured
// in; the camera's screen size stands in if there is none.
glm::vec2 CurrencyAnimationController::OverlayScreen() const {
    if (const auto* target = defaultTarget.Get())
        for (const auto* at = &target->gameObject(); at != nullptr; at = at->parent())
            if (const auto* canvas = at->GetComponent<Runtime::UI::Canvas>())
                return canvas->ScreenSize();
    return Runtime::Camera::ScreenSize();
}

// The two cameras see different parts of the world, so a point is carried over by its place in the
// view: x = 540 on a screen 1080 wide is 0.5 for the animation camera as well. A screen without
// size gives 0 instead of a division by zero, and without an animation camera the point comes back
// unchanged.
glm::vec3 CurrencyAnimationController::TranslateParticlePosition(glm::vec3 position) const {
    const auto* from = uiCamera.Get();
    const auto* to = animationCamera.Get();
    if (to == nullptr)
        return position;
    glm::vec3 viewport;
    if (from != nullptr) {
        viewport = from->WorldToViewportPoint(position);
    } else {
        const glm::vec2 screen = OverlayScreen();
        viewport = {screen.x > 0.0f ? position.x / screen.x : 0.0f, screen.y > 0.0f ? position.y / screen.y : 0.0f,
                    kOverlayDepth};
    }
    return to->ViewportToWorldPoint(viewport);
}

glm::vec3 CurrencyAnimationController::TargetPosition() const {
    const auto* target = defaultTarget.Get();
    if (target == nullptr)
        return TranslateParticlePosition(glm::vec3(0.0f));
    // An interface target is where its canvas placed it.
    const auto* rect = target->gameObject().GetComponent<Runtime::UI::RectTransform>();
    return TranslateParticlePosition(rect != nullptr ? glm::vec3(rect->WorldCenter(), 0.0f) : target->position());
}

float CurrencyAnimationController::Play(glm::vec3 startPosition, std::int64_t count, float timeDelay,
                                        float startScale) {
    const glm::vec3 start = TranslateParticlePosition(startPosition);
    glm::vec3 end = defaultTarget ? TargetPosition() : start;
    // Ends one unit lower in z than the translated target, which is nearer to the stage's camera.
    end.z -= 1.0f;

    const CoinBand band = CoinsForAmount(count, amountRanges, particlesRanges, spreadRanges.size());
    if (band.coins < 1 || objectPool_ == nullptr)
        return 0.0f;
    const float spreadRange = spreadRanges[static_cast<std::size_t>(band.band)] * startScale;
    // The time left between a coin's spreading and the end of the whole spread, here 0.5 - 0.3 =
    // 0.2 seconds; a longer spread gives no pause and not a negative one.
    const float flightDelay = std::max(0.0f, allSpreadTime - spreadTime);
    float firstArrival = 0.0f;
    for (int k = 0; k < band.coins; ++k) {
        Runtime::Ref<CurrencyObject> coin = objectPool_->Get();
        // The pool could not supply a coin, so the empty handle goes back and the burst stays
        // smaller. If this happens to the first coin, the result is 0.
        if (coin.Get() == nullptr) {
            objectPool_->Release(coin);
            break;
        }
        // Starts are spaced evenly across `allSpreadTime`: ten coins in 0.5 seconds leave 0.05
        // apart, the last at 0.45, each plus `timeDelay`.
        const float startDelay = static_cast<float>(k) * allSpreadTime / static_cast<float>(band.coins) + timeDelay;
        const float arrival = coin.Get()->Play(k, start, end, startDelay, spreadRange, flightDelay, flightTime,
                                               spreadTime, startScale, objectPool_.get());
        if (k == 0)
            firstArrival = arrival;
    }
    // The caller learns when the first coin lands, counted from now; with the values set below and
    // no delay that is 1.1 seconds.
    return firstArrival;
}

// --- The game's coins ----------------------------------------------------------------------------

namespace {

// Far below the world's origin: the coin camera sees 100 units deep, so objects around the origin
// stay out of its picture.
const glm::vec3 kCoinStage{0.0f, -5000.0f, 0.0f};

} // namespace

CurrencyAnimationController& BuildCurrencyAnimation(Runtime::World& world, Runtime::Transform& target) {
    auto& root = world.CreateGameObject("CurrencyAnimation");
    root.transform().SetPosition(kCoinStage);

    auto& cameraObject = world.CreateGameObject("CoinCamera");
    cameraObject.transform().SetParent(&root.transform(), false);
    auto& camera = cameraObject.AddComponent<Runtime::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 5.0f;
    camera.nearClipPlane = 0.1f;
    camera.farClipPlane = 100.0f;
    // Clears depth but not colour, so the coins are drawn over the picture that is already there.
    camera.clearFlags = Runtime::CameraClearFlags::Depth;
    // The camera draws this layer alone, so the coin with its model and face, and the sparks, have
    // to be put on it below or they would not appear.
    camera.cullingMask = LayerBit(Layers::UI);
    camera.depth = 100.0f;
    camera.overInterface = true;

    // The coin: a gold disc whose face looks at the camera at the start turn (0, 90, 0).
    auto& coinObject = world.CreateGameObject("Coin");
    coinObject.transform().SetParent(&root.transform(), false);
    auto& modelObject = world.CreateGameObject("Model");
    modelObject.transform().SetParent(&coinObject.transform(), false);
    auto& face = world.CreateGameObject("Face");
    face.transform().SetParent(&modelObject.transform(), false);
    // A cylinder stands along its y axis, which is also the thin one here at 0.12. This turn lays
    // the axis along x, and the model's start turn about y then points it at the camera.
    face.transform().SetLocalRotation(Runtime::EulerToQuat({0.0f, 0.0f, 90.0f}));
    face.transform().SetLocalScale({0.7f, 0.12f, 0.7f});
    auto& renderer = face.AddComponent<Runtime::MeshRenderer>();
    renderer.mesh = Runtime::GetPrimitiveMesh(Runtime::PrimitiveType::Cylinder);
    renderer.sharedMaterial = std::make_shared<Runtime::Material>();
    renderer.sharedMaterial->name = "Coin";
    renderer.sharedMaterial->color = {1.0f, 0.78f, 0.1f, 1.0f};
    renderer.sharedMaterial->lit = false;
    for (auto* object : {&coinObject, &modelObject, &face})
        object->SetLayer(Layers::UI);
    auto& coin = coinObject.AddComponent<CurrencyObject>();
    coin.model = &modelObject.transform();
    // The original serves as a pattern to copy and is not to be seen itself.
    coinObject.SetActive(false);

    // The counter's sparks: a dozen pale-gold specks thrown out all round the icon (the cone
    // opens about the camera's axis), falling a little as they die within half a second.
    auto& sparksObject = world.CreateGameObject("CounterSparks");
    sparksObject.transform().SetParent(&root.transform(), false);
    sparksObject.SetLayer(Layers::UI);
    auto& sparks = sparksObject.AddComponent<Runtime::ParticleSystem>();
    sparks.playOnAwake = false;
    sparks.loop = false;
    sparks.duration = 0.5f;
    sparks.rateOverTime = 0.0f;
    // With no steady rate, no loop and no play on awake, one call gives a single burst of 12; the
    // limit of 24 has room for a second one while the first is dying.
    sparks.bursts = {{0.0f, 12}};
    sparks.maxParticles = 24;
    sparks.startLifetime = 0.5f;
    sparks.startSpeed = 4.0f;
    sparks.startSize = 0.2f;
    sparks.startColor = {1.0f, 0.95f, 0.6f, 1.0f};
    sparks.gravityModifier = 0.35f;
    sparks.coneAngle = 90.0f;
    sparks.randomSeed = 7;

    auto& controllerObject = world.CreateGameObject("Coins");
    // Kept inactive until its fields are set, because `Awake` starts filling the pool. Run too
    // early it would find no coin template, and `PopulatePool` would stop at once with the pool
    // still empty.
    controllerObject.SetActive(false);
    controllerObject.transform().SetParent(&root.transform(), false);
    auto& controller = controllerObject.AddComponent<CurrencyAnimationController>();
    controller.coinTemplate = &coin;
    controller.animationCamera = &camera;
    controller.defaultTarget = &target;
    controller.targetParticles = &sparks;
    // Matches the largest burst in `particlesRanges`, so a single full burst finds its coins ready
    // once the pool is filled.
    controller.objectPoolSize = 30;
    controller.allSpreadTime = 0.5f;
    controller.spreadTime = 0.3f;
    controller.flightTime = 0.6f;
    // The three lists belong together by position and should keep the same length. Each range
    // starts where the one before ends, which leaves no amount between them: 5000 is in the third
    // band, 4/9 of the way from 15 to 22 coins, which gives 18.
    controller.amountRanges = {{0.0f, 100.0f}, {100.0f, 1000.0f}, {1000.0f, 10000.0f}, {10000.0f, 1.0e12f}};
    controller.particlesRanges = {{3.0f, 10.0f}, {10.0f, 15.0f}, {15.0f, 22.0f}, {22.0f, 30.0f}};
    controller.spreadRanges = {1.0f, 1.4f, 1.8f, 2.2f};
    controllerObject.SetActive(true);
    return controller;
}

} // namespace Game::UI
