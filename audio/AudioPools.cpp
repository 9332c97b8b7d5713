/*
 * Builds the two pools that sounds draw their audio elements from, with hosts and roots that
 * outlast scene loads.
 */
#include "audio/AudioPools.h"

#include "runtime/objects/World.h"

namespace Velmora::Audio {

AudioSourceObjectPool::AudioSourceObjectPool() : ComponentObjectPool("Velmora.Audio.AudioSourceObjectPool") {
    Runtime::World::Current().DontDestroyOnLoad(*SceneObject());
}

AudioSceneObjectObjectPool::AudioSceneObjectObjectPool() {
    auto& world = Runtime::World::Current();
    auto& root = world.CreateGameObject("Velmora.Audio.AudioSceneObjectObjectPoolRoot");
    world.DontDestroyOnLoad(root);
    root_ = &root;
}

AudioSceneObjectObjectPool::~AudioSceneObjectObjectPool() {
    if (root_)
        Runtime::World::Current().Destroy(*root_);
}

AudioSceneObjectObjectPool::Element AudioSceneObjectObjectPool::CreateElement() {
    auto& object = Runtime::World::Current().CreateGameObject(ElementName);
    object.AddComponent<Runtime::AudioSource>();
    // Without a root, as after Clear, the element itself has to be kept across scene loads.
    if (root_)
        object.transform().SetParent(&root_->transform(), false);
    else
        Runtime::World::Current().DontDestroyOnLoad(object);
    return &object;
}

void AudioSceneObjectObjectPool::DestroyElement(const Element& element) {
    if (element)
        Runtime::World::Current().Destroy(*element);
}

// The element goes back under the root and to the local origin before the base takes it, so the
// next sound does not start from the last one's place.
void AudioSceneObjectObjectPool::Release(const Element& element) {
    if (!element)
        return;
    if (root_)
        element->transform().SetParent(&root_->transform(), false);
    element->transform().SetLocalPosition(glm::vec3(0.0f));
    BaseObjectPool::Release(element);
}

void AudioSceneObjectObjectPool::Clear() {
    BaseObjectPool::Clear();
    if (root_)
        Runtime::World::Current().Destroy(*root_);
    // A null root keeps the destructor from destroying it a second time.
    root_ = nullptr;
}

} // namespace Velmora::Audio
