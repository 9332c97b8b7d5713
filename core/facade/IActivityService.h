#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora {

// The application's activity, published as Core::Activity.
class IActivityService : public virtual ICoreService {};

// Former name.
class IActivityModule : public IActivityService {};

} // namespace Velmora
