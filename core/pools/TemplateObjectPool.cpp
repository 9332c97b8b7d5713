/*
 * Builds copies of a template scene object for the pool and passes the pool's events on to
 * optional callbacks. The constructors take the template from a resource path or a pointer, and
 * the overloads without a parent delegate with a null one. Template and parent are kept as
 * references to objects that may be destroyed later, so CreateElement checks both again for each
 * copy.
 */
#include "core/pools/TemplateObjectPool.h"

#include "core/engine/SceneObjectTemplates.h"

#include <glm/gtc/quaternion.hpp>

namespace Velmora {
namespace {

// A failed load is reported here, while the constructor initializes template_, rather than at the
// first Get.
[[nodiscard]] Runtime::GameObject* LoadTemplate(std::string_view resourcePath) {
    Runtime::GameObject* loaded = Engine::SceneObjectTemplates::Load(resourcePath);
    if (loaded == nullptr)
        Exceptions::Throw(ArgumentException(
            Format("Resource Load Exception. The resource under {0} can't be found!", resourcePath)));
    return loaded;
}

[[nodiscard]] Runtime::GameObject* RequireTemplate(Runtime::GameObject* sceneObjectTemplate) {
    if (sceneObjectTemplate == nullptr)
        Exceptions::Throw(
            ArgumentException("TemplateObjectPool requires template that is not a null reference."));
    return sceneObjectTemplate;
}

// Callbacks are optional, and calling an empty std::function would throw std::bad_function_call.
void Call(const std::function<void(const Runtime::Ref<Runtime::GameObject>&)>& callback,
          const Runtime::Ref<Runtime::GameObject>& object) {
    if (callback)
        callback(object);
}

} // namespace

TemplateObjectPool<void>::TemplateObjectPool(std::string_view resourcePath, bool applyTemplateScale,
                                             Callbacks callbacks)
    : TemplateObjectPool(resourcePath, nullptr, applyTemplateScale, std::move(callbacks)) {}

TemplateObjectPool<void>::TemplateObjectPool(std::string_view resourcePath,
                                             Runtime::GameObject* parentSceneObject, bool applyTemplateScale,
                                             Callbacks callbacks)
    : template_(LoadTemplate(resourcePath)), parent_(parentSceneObject), applyScale_(applyTemplateScale),
      callbacks_(std::move(callbacks)) {}

TemplateObjectPool<void>::TemplateObjectPool(Runtime::GameObject* sceneObjectTemplate,
                                             bool applyTemplateScale, Callbacks callbacks)
    : TemplateObjectPool(sceneObjectTemplate, nullptr, applyTemplateScale, std::move(callbacks)) {}

TemplateObjectPool<void>::TemplateObjectPool(Runtime::GameObject* sceneObjectTemplate,
                                             Runtime::GameObject* parentSceneObject, bool applyTemplateScale,
                                             Callbacks callbacks)
    : template_(RequireTemplate(sceneObjectTemplate)), parent_(parentSceneObject),
      applyScale_(applyTemplateScale), callbacks_(std::move(callbacks)) {}

TemplateObjectPool<void>::Element TemplateObjectPool<void>::CreateElement() {
    const Runtime::GameObject* source = template_.Get();
    // A template that is gone or already being destroyed gives an empty element, and objectCreated
    // is not called for it.
    if (source == nullptr || source->IsDestroying())
        return {};
    Runtime::GameObject& copy = Runtime::Instantiate(*source);
    // The pose is set before the parent, so the origin is the world's. Since SetParent keeps the
    // world position, a copy below an unrotated, unscaled parent at (5, 0, 0) ends up with local
    // position (-5, 0, 0).
    copy.transform().SetPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
    if (Runtime::GameObject* parent = parent_.Get(); parent != nullptr && !parent->IsDestroying())
        copy.transform().SetParent(&parent->transform(), true);
    // Comes after SetParent, so the template's local scale is the final value whatever the
    // parenting did to it.
    if (applyScale_)
        copy.transform().SetLocalScale(source->transform().localScale());
    const Element element = &copy;
    // Called last, so the callback sees the copy with its final parent, position and scale.
    Call(callbacks_.objectCreated, element);
    return element;
}

void TemplateObjectPool<void>::DestroyElement(const Element& element) {
    // Runs before Destroy, so the callback can still look at the object.
    Call(callbacks_.willDestroyObject, element);
    Runtime::Destroy(element);
}

void TemplateObjectPool<void>::OnObjectTaken(const Element& element) {
    Call(callbacks_.objectTaken, element);
}

void TemplateObjectPool<void>::OnObjectReturned(const Element& element) {
    Call(callbacks_.objectReturned, element);
}

} // namespace Velmora
