#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora::Audio {

// Sounds, volumes and mutes, published as Core::Audio.
class IAudioService : public virtual ICoreService {};

// Former name.
class IAudioModule : public IAudioService {};

} // namespace Velmora::Audio
