#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora::Localization {

// Languages and translations, published as Core::Localization.
class ILocalizationService : public virtual ICoreService {};

// Former name.
class ILocalizationModule : public ILocalizationService {};

} // namespace Velmora::Localization
