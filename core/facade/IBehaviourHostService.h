#pragma once

#include "core/services/ICoreServiceBase.h"

namespace Velmora::Engine {

// Frame events and routines of the hidden host object, published as Core::BehaviourHost.
class IBehaviourHostService : public ICoreService {};

// Former name.
class IBehaviourHostModule : public IBehaviourHostService {};

} // namespace Velmora::Engine
