#include "core/host/HostTypes.h"

#include "core/host/BehaviourHostService.h"
#include "core/reflection/TypeRegistry.h"
#include "core/services/ServiceAttributes.h"

namespace Velmora {
namespace {
constexpr const char* Module = "Core";
} // namespace

void RegisterHostTypes(TypeRegistry& types) {
    types.Record<Engine::BehaviourHostService>("Velmora.Engine.BehaviourHostService", Module)
        .Base<CoreService>()
        .Implements<Engine::IBehaviourHostService>();
}

} // namespace Velmora
