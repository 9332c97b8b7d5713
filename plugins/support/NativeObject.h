#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace NativePlugins {

// A plug-in's Java object as the engine reads it: public fields by name, each of one Java type. A
// field that is missing, or holds another type than the one asked for, reads as empty (0, false)
// with a warning naming the class and the field, the way a failed field lookup reads on a device.
// Immutable once handed over, so any thread may read it.
class NativeObject {
public:
    using Value = std::variant<std::string, std::int32_t, std::int64_t, double, bool>;

    explicit NativeObject(std::string className) : className_(std::move(className)) {}

    NativeObject& Set(std::string field, Value value);
    [[nodiscard]] bool Has(std::string_view field) const { return fields_.find(field) != fields_.end(); }
    [[nodiscard]] const std::string& ClassName() const { return className_; }

    [[nodiscard]] std::string GetString(std::string_view field) const;
    [[nodiscard]] std::int32_t GetInt(std::string_view field) const;
    [[nodiscard]] std::int64_t GetLong(std::string_view field) const;
    [[nodiscard]] double GetDouble(std::string_view field) const;
    [[nodiscard]] bool GetBool(std::string_view field) const;

private:
    template <typename T> [[nodiscard]] T Get(std::string_view field, const char* javaType) const;

    std::string className_;
    std::map<std::string, Value, std::less<>> fields_;
};

using NativeObjectList = std::vector<std::shared_ptr<const NativeObject>>;

} // namespace NativePlugins
