#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

#include <string>

namespace Runtime {
class Transform;
}

namespace Game {

// The shop's building: its gate slides open when a shop encounter begins and shut after it.
class ShopBuilding final : public Runtime::Cloneable<ShopBuilding> {
public:
    Runtime::Ref<Runtime::Transform> gate;
    glm::vec3 gateOpenPosition{0.0f};
    glm::vec3 gateClosePosition{0.0f};
    std::string gatePath; // template path of the gate

    ShopBuilding() = default;
    ShopBuilding(const ShopBuilding& other)
        : Cloneable(other), gate(other.gate), gateOpenPosition(other.gateOpenPosition),
          gateClosePosition(other.gateClosePosition), gatePath(other.gatePath) {}

    // The gate's running moves stop and it goes to its place over `time` seconds (out-cubic).
    void OpenGate(float time);
    void CloseGate(float time);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void MoveGate(glm::vec3 position, float time);
};

} // namespace Game
