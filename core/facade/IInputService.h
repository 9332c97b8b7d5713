#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Runtime::UI {
class EventSystem;
} // namespace Runtime::UI

namespace Velmora::Input {

// Input set-up, published as Core::Input: the interface's input dispatcher for the whole run.
class IInputService : public virtual ICoreService {
public:
    // The dispatcher the service created; null when it made none or its object is gone.
    [[nodiscard]] virtual Runtime::UI::EventSystem* EventSystem() const = 0;
};

// Former name.
class IInputModule : public IInputService {};

} // namespace Velmora::Input
