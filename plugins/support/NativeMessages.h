#pragma once

#include <string>
#include <string_view>

namespace NativePlugins {

// A component that native plug-ins can send messages to: the plug-in names the receiving scene
// object and a method, and passes one text.
class INativeMessageReceiver {
public:
    virtual ~INativeMessageReceiver() = default;
    // True when the receiver has a handler of that name.
    virtual bool OnNativeMessage(std::string_view methodName, const std::string& argument) = 0;
};

// The engine's message mechanism as native plug-ins use it. Main thread only.
class NativeMessages {
public:
    // Delivers to every receiver component of the first active object named `objectName`; false,
    // with a warning, when no object of that name or no handler is there (the message is lost, as on
    // a device).
    static bool Send(std::string_view objectName, std::string_view methodName, const std::string& argument);
};

} // namespace NativePlugins
