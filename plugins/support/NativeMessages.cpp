/*
 * Looks the object up by name in the current world and offers the message to its receiver
 * components; a missing world counts as a missing object.
 */
#include "plugins/support/NativeMessages.h"

#include "runtime/base/Log.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"

namespace NativePlugins {

bool NativeMessages::Send(std::string_view objectName, std::string_view methodName, const std::string& argument) {
    auto* world = Runtime::World::TryCurrent();
    auto* object = world != nullptr ? world->Find(objectName) : nullptr;
    bool handled = false;
    // The call stands left of the ||, so later receivers still get the message after one has
    // handled it.
    if (object != nullptr)
        for (auto* receiver : object->GetComponents<INativeMessageReceiver>())
            handled = receiver->OnNativeMessage(methodName, argument) || handled;
    if (!handled)
        Runtime::WriteLog(Runtime::LogLevel::Warning, "[sim] message " + std::string(methodName) + " to '" +
                                                          std::string(objectName) + "' found no receiver");
    return handled;
}

} // namespace NativePlugins
