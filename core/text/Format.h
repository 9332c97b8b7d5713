#pragma once

#include "core/text/NumberFormat.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Velmora {

// How a value of type T is written into a composite format: Formatter<T>::Append(out, value, spec),
// where spec is the text after ':' in the format item ("" when none). Specialise it for a type, or
// give the type a ToString() member or a free ToString(value) found by argument lookup.
template <typename T, typename = void> struct Formatter;

namespace Detail {
template <typename T>
concept HasMemberToString = requires(const T& value) {
    { value.ToString() } -> std::convertible_to<std::string_view>;
};
template <typename T>
concept HasFreeToString = requires(const T& value) {
    { ToString(value) } -> std::convertible_to<std::string_view>;
};
} // namespace Detail

template <> struct Formatter<bool> {
    static void Append(std::string& out, bool value, std::string_view) { out += value ? "True" : "False"; }
};

template <> struct Formatter<char> {
    static void Append(std::string& out, char value, std::string_view) { out.push_back(value); }
};

template <typename T>
struct Formatter<
    T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>>> {
    static void Append(std::string& out, T value, std::string_view spec) {
        if constexpr (std::is_signed_v<T>)
            Text::AppendInteger(out, value, spec, static_cast<int>(sizeof(T)));
        else
            Text::AppendUnsigned(out, value, spec, static_cast<int>(sizeof(T)));
    }
};

template <typename T> struct Formatter<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Append(std::string& out, T value, std::string_view spec) {
        Text::AppendFloating(out, static_cast<double>(value), spec, std::is_same_v<T, float>);
    }
};

template <typename T>
struct Formatter<T, std::enable_if_t<std::is_convertible_v<const T&, std::string_view> &&
                                     !std::is_same_v<std::decay_t<T>, const char*> &&
                                     !std::is_same_v<std::decay_t<T>, char*>>> {
    static void Append(std::string& out, std::string_view value, std::string_view) { out += value; }
};

// A C string; a null pointer writes nothing, as a null argument does.
template <typename T>
struct Formatter<T, std::enable_if_t<std::is_same_v<std::decay_t<T>, const char*> ||
                                     std::is_same_v<std::decay_t<T>, char*>>> {
    static void Append(std::string& out, const char* value, std::string_view) {
        if (value != nullptr)
            out += value;
    }
};

template <> struct Formatter<std::nullptr_t> {
    static void Append(std::string&, std::nullptr_t, std::string_view) {}
};

template <typename T> struct Formatter<std::optional<T>> {
    static void Append(std::string& out, const std::optional<T>& value, std::string_view spec) {
        if (value)
            Formatter<T>::Append(out, *value, spec);
    }
};

template <typename T>
struct Formatter<
    T, std::enable_if_t<Detail::HasMemberToString<T> && !std::is_convertible_v<const T&, std::string_view>>> {
    static void Append(std::string& out, const T& value, std::string_view) { out += value.ToString(); }
};

// Enumerations write their name when the type offers ToString(value), else their number.
template <typename T> struct Formatter<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Append(std::string& out, T value, std::string_view spec) {
        if constexpr (Detail::HasFreeToString<T>) {
            if (spec.empty()) {
                out += ToString(value);
                return;
            }
        }
        using Underlying = std::underlying_type_t<T>;
        Formatter<Underlying>::Append(out, static_cast<Underlying>(value), spec);
    }
};

template <typename T>
struct Formatter<
    T, std::enable_if_t<Detail::HasFreeToString<T> && !std::is_enum_v<T> && !Detail::HasMemberToString<T> &&
                        !std::is_convertible_v<const T&, std::string_view>>> {
    static void Append(std::string& out, const T& value, std::string_view) { out += ToString(value); }
};

template <typename T>
concept Formattable = requires(std::string& out, const T& value) {
    Formatter<T>::Append(out, value, std::string_view{});
};

// One argument of a composite format, referenced, not copied: it lives as long as the call.
class FormatArg {
public:
    template <Formattable T> static FormatArg Of(const T& value) {
        FormatArg arg;
        arg.value_ = std::addressof(value);
        arg.append_ = [](std::string& out, const void* v, std::string_view spec) {
            Formatter<T>::Append(out, *static_cast<const T*>(v), spec);
        };
        return arg;
    }
    template <std::size_t N> static FormatArg Of(const char (&value)[N]) {
        FormatArg arg;
        arg.value_ = value;
        arg.append_ = [](std::string& out, const void* v, std::string_view) {
            const auto* text = static_cast<const char*>(v);
            out.append(
                text, std::char_traits<char>::find(text, N, '\0') ? std::char_traits<char>::length(text) : N);
        };
        return arg;
    }
    void AppendTo(std::string& out, std::string_view spec) const { append_(out, value_, spec); }

private:
    FormatArg() = default;
    const void* value_ = nullptr;
    void (*append_)(std::string&, const void*, std::string_view) = nullptr;
};

// Composite formatting with the .NET rules: "{index[,alignment][:format]}", "{{" and "}}" for braces;
// a lone brace or an index beyond the arguments throws FormatException. Alignment pads with spaces
// to that many UTF-16 units, on the left when positive and on the right when negative.
void AppendFormat(std::string& out, std::string_view format, std::span<const FormatArg> args);
[[nodiscard]] std::string FormatList(std::string_view format, std::span<const FormatArg> args);

template <typename... Args> [[nodiscard]] std::string Format(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg::Of(args)...};
    return FormatList(format, list);
}

// The text form of one value, as "{0}" writes it.
template <typename T> [[nodiscard]] std::string ToText(const T& value) {
    std::string out;
    FormatArg::Of(value).AppendTo(out, {});
    return out;
}

} // namespace Velmora
