#pragma once

#include "core/logging/Severity.h"

#include <memory>
#include <string_view>

namespace Velmora::FilteredLogger {

// The object a message is about (a scene object, a service). The engine's log may tie the message
// to it; an empty context is the same as none.
class LogContext {
public:
    LogContext() = default;
    explicit LogContext(const void* object, std::string_view name = {}) : object_(object), name_(name) {}
    [[nodiscard]] bool Empty() const { return object_ == nullptr; }
    [[nodiscard]] const void* Object() const { return object_; }
    [[nodiscard]] std::string_view Name() const { return name_; }

private:
    const void* object_ = nullptr;
    std::string_view name_;
};

// Where accepted messages go. Outputs are called on the logging thread and must be safe for that.
class ILoggerOutput {
public:
    virtual ~ILoggerOutput() = default;
    virtual void Log(std::string_view message, Priority priority, Severity severity,
                     const LogContext& context) = 0;
    virtual void Log(std::string_view message, Priority priority, Severity severity) = 0;
};

// The class of an output a configuration asks for: configurations naming the same type share one
// output object.
struct LoggerOutputType {
    std::string_view name;
    std::shared_ptr<ILoggerOutput> (*create)() = nullptr;
    [[nodiscard]] bool operator==(const LoggerOutputType& other) const { return name == other.name; }
};

namespace Output {

// The runtime's engine log (stderr): one severity per call; a combination of bits writes nothing.
class EngineOutput final : public ILoggerOutput {
public:
    static const LoggerOutputType Type;
    void Log(std::string_view message, Priority priority, Severity severity,
             const LogContext& context) override;
    void Log(std::string_view message, Priority priority, Severity severity) override;
};

// The standard output, one line per message.
class ConsoleOutput final : public ILoggerOutput {
public:
    static const LoggerOutputType Type;
    void Log(std::string_view message, Priority priority, Severity severity,
             const LogContext& context) override;
    void Log(std::string_view message, Priority priority, Severity severity) override;
};

} // namespace Output
} // namespace Velmora::FilteredLogger
