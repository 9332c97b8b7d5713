/*
 * Holds the process-wide switch that decides whether a CoreException is thrown or only logged, and
 * turns caught errors into message text. Initialize copies the switch's text property into an
 * atomic flag and subscribes to its changes; ThrowExceptions reads only that flag. When it is
 * false, Report tells the WouldThrow handlers first and then writes the log.
 */
#include "core/diagnostics/Exceptions.h"

#include "core/services/ServiceTypeName.h"
#include "core/tree/PropertyTree.h"
#include "runtime/base/Log.h"

#include <atomic>

namespace Velmora {
namespace {

struct Policy {
    std::atomic<bool> throwExceptions{false};
    std::shared_ptr<SmartProperty<std::string>> property;
    // Declared after the property, so it is destroyed, and disconnected, before the property is
    // released.
    ScopedConnection watch;
    Event<const CoreException&> wouldThrow;
};

Policy& State() {
    static Policy policy;
    return policy;
}

// "True" and "TRUE" count as true; "1", "yes" or "true " with a trailing space do not.
bool IsTrue(const std::string& text) {
    // Invariant lower-casing: only ASCII letters change.
    if (text.size() != 4)
        return false;
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower == "true";
}

} // namespace

void Exceptions::Initialize(std::shared_ptr<SmartProperty<std::string>> throwExceptionsProperty) {
    auto& state = State();
    // Disconnected first, so that a property from an earlier Initialize can no longer change the
    // flag.
    state.watch.Disconnect();
    if (!throwExceptionsProperty)
        throwExceptionsProperty = std::make_shared<SmartProperty<std::string>>("true");
    state.property = std::move(throwExceptionsProperty);
    state.watch = state.property->ValueChanged().Add(
        [](const std::string& value) { State().throwExceptions.store(IsTrue(value)); });
    // Read after subscribing, so a change made between the two steps is not lost.
    state.throwExceptions.store(IsTrue(state.property->Value()));
}

void Exceptions::Initialize(PropertyTree* diagnosticsConfig) {
    Initialize(diagnosticsConfig != nullptr
                   ? diagnosticsConfig->GetProperty(throwExceptionsPropertyPath, "true")
                   : nullptr);
}

// The flag keeps its last value, so later errors are still handled by the last known setting.
void Exceptions::Deinitialize() {
    auto& state = State();
    state.watch.Disconnect();
    state.property.reset();
}

bool Exceptions::ThrowExceptions() {
    return State().throwExceptions.load();
}

Event<const CoreException&>& Exceptions::WouldThrow() {
    return State().wouldThrow;
}

void Exceptions::Report(const CoreException& exception) {
    State().wouldThrow.Raise(exception);
    Runtime::WriteLog(Runtime::LogLevel::Error,
                      std::string("Exception has not been thrown! ") + exception.what());
}

std::string ErrorClassName(const std::exception& error) {
    std::string name = ServiceTypeName(typeid(error));
    // An error thrown with std::throw_with_nested has a wrapper class around its own.
    if (!name.empty() && name.back() == '>')
        if (const auto open = name.find('<'); open != std::string::npos)
            name = name.substr(open + 1, name.size() - open - 2);
    // Runs after the unwrapping, which has already removed the closing bracket:
    // "X<Velmora.FormatException>" becomes "Velmora.FormatException", then "FormatException".
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(0, dot + 1);
    return name;
}

std::string InnerErrorText(const std::exception& error) {
    std::string text;
    const auto* nested = dynamic_cast<const std::nested_exception*>(&error);
    // nested_ptr() is null when the wrapper was made with no exception in flight; rethrowing that
    // would not be valid, so the chain ends there.
    while (nested != nullptr && nested->nested_ptr()) {
        try {
            std::rethrow_exception(nested->nested_ptr());
        } catch (const std::exception& inner) {
            text += (text.empty() ? "" : " ---> ") + ErrorClassName(inner) + ": " + inner.what();
            nested = dynamic_cast<const std::nested_exception*>(&inner);
        } catch (...) {
            // Something not derived from std::exception has no message or further link to follow,
            // so it closes the chain.
            text += text.empty() ? "Exception" : " ---> Exception";
            nested = nullptr;
        }
    }
    return text;
}

} // namespace Velmora
