#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora::Input {

// Input set-up, published as Core::Input.
class IInputService : public virtual ICoreService {};

// Former name.
class IInputModule : public IInputService {};

} // namespace Velmora::Input
