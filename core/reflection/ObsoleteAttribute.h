#pragma once

#include "core/reflection/TypeInfo.h"

namespace Velmora {

// A type kept only under its former meaning, still accepted where data names it.
struct ObsoleteAttribute final : Attribute {};

} // namespace Velmora
