#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora {

// The date-time provider. Declared only: an installable service without an implementation in this build.
class IDateTimeProviderService : public virtual ICoreService {};

// Former name.
class IDateTimeProviderModule : public IDateTimeProviderService {};

} // namespace Velmora
