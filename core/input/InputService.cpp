/*
 * Creates one event system object when the service starts and destroys it on stop, tracking it
 * through a handle that is checked on each use.
 */
#include "core/input/InputService.h"

#include "core/config/Config.h"
#include "core/config/ConfigTools.h"
#include "core/input/InputConfig.h"
#include "runtime/objects/World.h"
#include "runtime/ui/EventSystem.h"

namespace Velmora::Input {

Runtime::UI::EventSystem* InputService::EventSystem() const {
    // An object already being destroyed counts as absent, so OnDeinitialize does not destroy it a
    // second time.
    Runtime::UI::EventSystem* eventSystem = eventSystem_.Get();
    return eventSystem != nullptr && !eventSystem->gameObject().IsDestroying() ? eventSystem : nullptr;
}

void InputService::OnInitialize() {
    const auto config =
        Config::ConfigTools::LoadConfig()->GetDeserializedPropertyTree<InputConfig>(InputConfig::ConfigKey);
    // A missing node means yes; creation is skipped just for an explicit false.
    if (config != nullptr && !config->createEventSystem)
        return;
    Runtime::GameObject& object = Runtime::World::Current().CreateGameObject(EventSystemObjectName);
    eventSystem_ = &object.AddComponent<Runtime::UI::EventSystem>();
    Runtime::DontDestroyOnLoad(object);
}

void InputService::OnDeinitialize() {
    if (Runtime::UI::EventSystem* eventSystem = EventSystem())
        Runtime::Destroy(&eventSystem->gameObject());
    eventSystem_ = nullptr;
}

} // namespace Velmora::Input
