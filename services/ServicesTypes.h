#pragma once

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Services {

// The consent, advertising-identifier, advertisements, remote-configuration, analytics, messaging
// and crash-report types: nodes, records, stores, views and services. Called at start-up after the
// framework modules' registration.
void RegisterServicesTypes(TypeRegistry& types);

} // namespace Velmora::Services
