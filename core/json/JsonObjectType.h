#pragma once

#include <cstdint>

namespace Velmora::Serialization::Json {

// The kind of a parsed JSON value. The parser makes String, Number, Boolean and Null leaves;
// objects and arrays become sub-trees.
enum class JsonObjectType : std::int32_t {
    String = 0,
    Object = 1,
    Number = 2,
    Boolean = 3,
    Array = 4,
    Null = 5,
};

} // namespace Velmora::Serialization::Json
