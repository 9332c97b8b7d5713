#pragma once

#include "runtime/base/Event.h"

namespace Velmora {

// The framework's events are the runtime's copy-on-write multicast events.
template <typename... Args> using Event = Runtime::Event<Args...>;
using Runtime::Connection;
using Runtime::ScopedConnection;

} // namespace Velmora
