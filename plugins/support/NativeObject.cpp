/*
 * Stores a plug-in object's fields as variants and reads them back by name through one template,
 * Get, which the typed getters call with their C++ type and the Java name for the warning. No
 * conversion takes place between the types.
 */
#include "plugins/support/NativeObject.h"

#include "runtime/base/Log.h"

namespace NativePlugins {

NativeObject& NativeObject::Set(std::string field, Value value) {
    // Setting a field again replaces its value and may change its type.
    fields_[std::move(field)] = std::move(value);
    return *this;
}

template <typename T> T NativeObject::Get(std::string_view field, const char* javaType) const {
    const auto found = fields_.find(field);
    if (found == fields_.end()) {
        Runtime::WriteLog(Runtime::LogLevel::Warning,
                          "The plug-in object " + className_ + " has no field '" + std::string(field) + "'.");
        return T{};
    }
    // The type must match exactly: a field set as the int32 5 reads as 0 through GetLong, because
    // get_if finds no int64 in it.
    if (const auto* value = std::get_if<T>(&found->second))
        return *value;
    Runtime::WriteLog(Runtime::LogLevel::Warning, "The field '" + std::string(field) +
                                                      "' of the plug-in object " + className_ +
                                                      " is not of type " + javaType + ".");
    return T{};
}

std::string NativeObject::GetString(std::string_view field) const {
    return Get<std::string>(field, "String");
}
std::int32_t NativeObject::GetInt(std::string_view field) const {
    return Get<std::int32_t>(field, "int");
}
std::int64_t NativeObject::GetLong(std::string_view field) const {
    return Get<std::int64_t>(field, "long");
}
double NativeObject::GetDouble(std::string_view field) const {
    return Get<double>(field, "double");
}
bool NativeObject::GetBool(std::string_view field) const {
    return Get<bool>(field, "boolean");
}

} // namespace NativePlugins
