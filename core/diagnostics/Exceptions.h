#pragma once

#include "core/base/Event.h"
#include "core/diagnostics/CoreException.h"
#include "core/values/SmartProperty.h"

#include <exception>
#include <memory>
#include <string>
#include <type_traits>

namespace Velmora {

class PropertyTree;

// Whether programming and configuration errors are thrown or only logged, by the "throwExceptions"
// switch of the "diagnostics" configuration node, followed live (a remote patch takes effect at
// the next Throw). Until Initialize runs errors are only logged; without a node they are thrown.
class Exceptions {
public:
    static constexpr const char* throwExceptionsPropertyPath = "throwExceptions";

    // Called by the framework's start-up with the tree of the "diagnostics" node, or null. A node
    // without the switch gets it with the node's default, "true", so that a later patch of it is
    // still followed.
    static void Initialize(PropertyTree* diagnosticsConfig);
    // The same with the switch's cell of the "diagnostics" node (null when
    // there is no node: a new cell holding "true").
    static void Initialize(std::shared_ptr<SmartProperty<std::string>> throwExceptionsProperty);
    static void Deinitialize();

    [[nodiscard]] static bool ThrowExceptions();

    // Throws the exception when the policy says so; otherwise tells WouldThrow, writes
    // "Exception has not been thrown! " and the message to the engine's error log, and returns so
    // that the caller goes on with its fallback.
    template <typename E>
    requires std::is_base_of_v<CoreException, E>
    static void Throw(const E& exception) {
        if (ThrowExceptions())
            throw exception;
        Report(exception);
    }

    // Handlers taking an exception that was not thrown.
    [[nodiscard]] static Event<const CoreException&>& WouldThrow();

private:
    static void Report(const CoreException& exception);
};

// How messages name an error: the short name of its own class ("ArgumentNullException"), and the
// error it wraps (std::throw_with_nested) as "<class>: <message>", each further one after " ---> ";
// "" when it wraps none.
[[nodiscard]] std::string ErrorClassName(const std::exception& error);
[[nodiscard]] std::string InnerErrorText(const std::exception& error);

} // namespace Velmora
