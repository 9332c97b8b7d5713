#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora::Advertisements {

// The advertisements facade. Declared only: an installable service without an implementation in this build.
class IAdvertsService : public virtual ICoreService {};

// Former name.
class IAdvertsModule : public IAdvertsService {};

} // namespace Velmora::Advertisements
