#pragma once

#include "core/facade/IInputService.h"
#include "core/services/CoreService.h"
#include "runtime/objects/Ref.h"

namespace Velmora::Input {

// Keeps one "Event System" object across scene loads while the framework runs, carrying the
// interface's input dispatcher (which also hears the loop's pointer input), when the
// "inputConfig" node asks for it.
class InputService final : public CoreService, public IInputService {
public:
    static constexpr const char* EventSystemObjectName = "Event System";

    [[nodiscard]] Runtime::UI::EventSystem* EventSystem() const override;

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    Runtime::Ref<Runtime::UI::EventSystem> eventSystem_;
};

} // namespace Velmora::Input
