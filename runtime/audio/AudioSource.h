#pragma once

#include "runtime/audio/AudioVoice.h"
#include "runtime/objects/Component.h"

#include <memory>

namespace Runtime {

// An audio element on a scene object: one voice of the current audio output that plays at the
// object's world position (set each LateUpdate, before the frame's mix). Without a current output
// the voice belongs to an engine that is never mixed: it keeps its settings and is heard by no one.
// A disabled or destroyed element stops its voice.
class AudioSource final : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    [[nodiscard]] AudioVoice& voice() const { return *voice_; }

    // A copy plays nothing yet: a fresh voice on the current output.
    [[nodiscard]] std::unique_ptr<Component> Clone() const override {
        return std::make_unique<AudioSource>();
    }

protected:
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    std::unique_ptr<AudioVoice> voice_;
};

} // namespace Runtime
