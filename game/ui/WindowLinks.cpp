#include "game/ui/WindowLinks.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "game/ui/CustomButton.h"
#include "game/ui/UiBuild.h"
#include "game/ui/UiGeometry.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/ui/RectTransform.h"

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

Runtime::GameObject& EmptyWindow(Runtime::GameObject& canvas, const std::string& name) {
    return Build::WindowPanel(canvas, name, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
}

Runtime::UI::Button* Wire(const Runtime::GameObject& root, std::string_view path, std::function<void()> action) {
    auto* button = ChildPart<Runtime::UI::Button>(root, path).Get();
    if (button == nullptr)
        return nullptr;
    if (auto* custom = dynamic_cast<CustomButton*>(button))
        custom->animationTransform = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(button->gameObject()));
    button->onClick.Add(std::move(action));
    return button;
}

Velmora::Localization::Label* LabelAt(const Runtime::GameObject& root, std::string_view path) {
    return ChildPart<Velmora::Localization::Label>(root, path).Get();
}

CustomButton* AddButton(Runtime::GameObject* object) {
    if (object == nullptr)
        return nullptr;
    auto& button = object->AddComponent<CustomButton>();
    button.animationTransform = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(*object));
    return &button;
}

Runtime::GameObject* ObjectAt(const Runtime::GameObject& root, std::string_view path) {
    return ChildObject(root, path).Get();
}

} // namespace Game::UI::Links
