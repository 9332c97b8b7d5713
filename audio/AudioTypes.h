#pragma once

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Audio {

// The audio module's types: the "audio" node and its records, and the service. Called at start-up
// after the core module's registration.
void RegisterAudioTypes(TypeRegistry& types);

} // namespace Velmora::Audio
