#pragma once

#include "core/pools/BaseObjectPool.h"
#include "core/pools/ComponentObjectPool.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Ref.h"

namespace Velmora::Audio {

// Flat sounds: audio elements on one host object kept across scene loads.
class AudioSourceObjectPool : public ComponentObjectPool<Runtime::AudioSource> {
public:
    AudioSourceObjectPool();
};

// Positioned sounds: scene objects "3dSoundSceneObject" with an audio element each, waiting
// below a root kept across scene loads; a sound takes one and moves it under the object it follows.
class AudioSceneObjectObjectPool : public BaseObjectPool<Runtime::Ref<Runtime::GameObject>> {
public:
    using Element = Runtime::Ref<Runtime::GameObject>;
    static constexpr const char* ElementName = "3dSoundSceneObject";

    AudioSceneObjectObjectPool();
    ~AudioSceneObjectObjectPool() override;
    AudioSceneObjectObjectPool(const AudioSceneObjectObjectPool&) = delete;
    AudioSceneObjectObjectPool& operator=(const AudioSceneObjectObjectPool&) = delete;

    [[nodiscard]] const Element& SceneObject() const { return root_; }
    void Release(const Element& element) override;
    // The waiting elements and then the root.
    void Clear() override;

protected:
    [[nodiscard]] Element CreateElement() override;
    void DestroyElement(const Element& element) override;

private:
    Element root_;
};

// Former names.
using AudioComponentObjectPool = AudioSourceObjectPool;
using AudioSceneobjectObjectPool = AudioSceneObjectObjectPool;

} // namespace Velmora::Audio
