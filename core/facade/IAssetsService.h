#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora::Assets {

// Resources and downloads, published as Core::Assets.
class IAssetsService : public virtual ICoreService {};

// Former name.
class IAssetsModule : public IAssetsService {};

} // namespace Velmora::Assets
