/*
 * Passes both frame times to the current tween engine from a component's frame update, doing
 * nothing while no engine exists, and creates the object that carries it.
 */
#include "runtime/tween/TweenRunner.h"

#include "runtime/objects/World.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"

namespace Runtime {

void TweenRunner::Update() {
    if (TweenEngine* engine = TweenEngine::TryCurrent())
        engine->Update(Time::deltaTime(), Time::unscaledDeltaTime());
}

GameObject& CreateTweenRunner(World& world) {
    GameObject& object = world.CreateGameObject("TweenRunner");
    object.AddComponent<TweenRunner>();
    world.DontDestroyOnLoad(object);
    return object;
}

} // namespace Runtime
