#include "game/ui/WindowLinks.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "game/ui/UiGeometry.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"

namespace Game::UI::Links {

void SetActive(Runtime::GameObject* object, bool active) {
    if (object != nullptr)
        object->SetActive(active);
}

Runtime::GameObject* FromTemplate(Runtime::GameObject& canvas, const std::string& path, const std::string& name) {
    const Runtime::GameObject* original = Velmora::Engine::SceneObjectTemplates::Load(path);
    if (original == nullptr) {
        Velmora::Log::Error("The window template '" + path + "' is not registered; there is no " + name + ".");
        return nullptr;
    }
    Runtime::GameObject& built = Runtime::Instantiate(*original, &canvas.transform());
    built.SetName(name);
    return &built;
}

Velmora::Localization::Label* LabelAt(const Runtime::GameObject& root, std::string_view path) {
    return ChildPart<Velmora::Localization::Label>(root, path).Get();
}

Runtime::GameObject* ObjectAt(const Runtime::GameObject& root, std::string_view path) {
    return ChildObject(root, path).Get();
}

} // namespace Game::UI::Links
