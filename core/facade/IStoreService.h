#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora::Store {

// The store facade. Declared only: an installable service without an implementation in this build.
class IStoreService : public virtual ICoreService {};

// Former name.
class IStoreModule : public IStoreService {};

} // namespace Velmora::Store
