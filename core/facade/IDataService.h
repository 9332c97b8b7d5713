#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora::Data {

// Persistent data: the data layer's service, published as Core::Data.
class IDataService : public virtual ICoreService {};

// Former name.
class IDataModule : public IDataService {};

} // namespace Velmora::Data
