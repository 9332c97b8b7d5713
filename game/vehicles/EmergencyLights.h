#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Runtime {
class MeshRenderer;
class Tween;
} // namespace Runtime

namespace Game {

// The two flashing lights on a roof: unlit flare meshes whose brightness swings back and forth
// between them, one rising as the other falls, every `animationTime` seconds. A flare's
// brightness scales its colour (a tint), so 0 is dark.
class EmergencyLights final : public Runtime::Cloneable<EmergencyLights> {
public:
    std::array<Runtime::Ref<Runtime::MeshRenderer>, 2> flares;
    float brightness = 1.0f;
    float animationTime = 0.5f;
    // Template paths of the two flares below this object.
    std::vector<std::string> flarePaths;

    EmergencyLights() = default;
    // A copy keeps the settings; its sequence starts when it is enabled.
    EmergencyLights(const EmergencyLights& other)
        : Cloneable(other), flares(other.flares), brightness(other.brightness), animationTime(other.animationTime),
          flarePaths(other.flarePaths) {}

    [[nodiscard]] float FlareBrightness(std::size_t flare) const { return flareBrightness_.at(flare); }
    [[nodiscard]] const std::shared_ptr<Runtime::Tween>& sequence() const { return sequence_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetFlare(std::size_t flare, float value);

    std::array<float, 2> flareBrightness_{};
    std::shared_ptr<Runtime::Tween> sequence_;
};

} // namespace Game
