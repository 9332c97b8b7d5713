#pragma once

#include "core/diagnostics/CoreException.h"

namespace Velmora::Serialization {

// A graph that cannot be written, or a stream that cannot be read: truncated or corrupt bytes,
// a type that no longer resolves, a nesting deeper than the serializer follows.
class SerializationException : public CoreException {
public:
    using CoreException::CoreException;
};

// A value too large for the stored form (more than 32767 fields, an enumeration beyond 32 bits).
class OverflowException : public SerializationException {
public:
    explicit OverflowException(std::string message = "Arithmetic operation resulted in an overflow.")
        : SerializationException(std::move(message)) {}
};

} // namespace Velmora::Serialization
