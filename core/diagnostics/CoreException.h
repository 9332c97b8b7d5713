#pragma once

#include <exception>
#include <string>
#include <utility>

namespace Velmora {

// The framework's error type. Programming and configuration errors are built as one of these and
// handed to Exceptions::Throw, which throws or only logs them by the diagnostics switch. The
// subclasses carry the kinds the messages of the system distinguish.
class CoreException : public std::exception {
public:
    explicit CoreException(std::string message) : message_(std::move(message)) {}
    [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }
    [[nodiscard]] const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

class ArgumentException : public CoreException {
public:
    explicit ArgumentException(std::string message, std::string paramName = {})
        : CoreException(paramName.empty() ? std::move(message)
                                          : std::move(message) + "\nParameter name: " + paramName),
          paramName_(std::move(paramName)) {}
    [[nodiscard]] const std::string& ParamName() const noexcept { return paramName_; }

private:
    std::string paramName_;
};

// A required argument was missing (empty).
class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string paramName)
        : ArgumentException("Value cannot be null.", std::move(paramName)) {}
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    ArgumentOutOfRangeException(std::string paramName, std::string message)
        : ArgumentException(std::move(message), std::move(paramName)) {}
};

class InvalidOperationException : public CoreException {
public:
    using CoreException::CoreException;
};

class NotSupportedException : public CoreException {
public:
    explicit NotSupportedException(std::string message = "Specified method is not supported.")
        : CoreException(std::move(message)) {}
};

class InvalidCastException : public CoreException {
public:
    explicit InvalidCastException(std::string message = "Specified cast is not valid.")
        : CoreException(std::move(message)) {}
};

// A composite format string that does not parse, or names an argument that was not given.
class FormatException : public CoreException {
public:
    explicit FormatException(std::string message = "Input string was not in a correct format.")
        : CoreException(std::move(message)) {}
};

} // namespace Velmora
