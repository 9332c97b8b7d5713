#pragma once

#include "core/diagnostics/CoreException.h"

namespace Velmora::Serialization::Json {

// Raised for JSON text the parser cannot follow; the read is abandoned.
class InvalidJsonFormatException : public CoreException {
public:
    InvalidJsonFormatException() : CoreException("The JSON text is not in a valid format.") {}
    using CoreException::CoreException;
};

} // namespace Velmora::Serialization::Json
