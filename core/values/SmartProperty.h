#pragma once

#include "core/base/Event.h"
#include "core/diagnostics/CoreException.h"
#include "core/text/Format.h"

#include <any>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Velmora {

class ISmartProperty;

namespace Detail {
template <typename T> struct IsSharedPtr : std::false_type {};
template <typename T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// The change rule of a cell: value equality, with two NaNs equal.
template <typename T> [[nodiscard]] bool SameValue(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}
} // namespace Detail

template <typename T> class IReadonlySmartProperty {
public:
    virtual ~IReadonlySmartProperty() = default;
    [[nodiscard]] virtual const T& Value() const = 0;
    [[nodiscard]] virtual Event<const T&>& ValueChanged() = 0;
};

// The untyped view of a cell, for code that does not know T.
class ISmartProperty {
public:
    virtual ~ISmartProperty() = default;
    [[nodiscard]] virtual std::any ValueObject() const = 0;
    // The object must hold a T (or be empty, for a T that has an empty state); anything else throws
    // InvalidCastException and changes nothing.
    virtual void ValueObject(const std::any& value) = 0;
    [[nodiscard]] virtual Event<ISmartProperty&>& SmartPropertyValueChanged() = 0;
    [[nodiscard]] virtual std::string ToString() const = 0;
};

template <typename T> class ISmartPropertyOf : public IReadonlySmartProperty<T> {
public:
    virtual void Value(T value) = 0;
    using IReadonlySmartProperty<T>::Value;
    [[nodiscard]] virtual Event<const T&, const T&>& ValueChangedFrom() = 0;
};

// An observable value cell: writes that really change the value raise, in this order, the hook
// ValueChange(), ValueChanged(new), ValueChangedFrom(new, old) and the untyped change event. A
// handler that writes the cell again starts a nested change. Main thread; subscribing is safe from
// any thread.
template <typename T> class SmartProperty : public ISmartPropertyOf<T>, public ISmartProperty {
public:
    SmartProperty() = default;
    explicit SmartProperty(T value) : storedValue_(std::move(value)) {}
    SmartProperty(const SmartProperty&) = delete;
    SmartProperty& operator=(const SmartProperty&) = delete;
    ~SmartProperty() override = default;

    [[nodiscard]] const T& Value() const override { return storedValue_; }
    void Value(T value) override {
        if (Detail::SameValue(storedValue_, value))
            return;
        T old = std::exchange(storedValue_, std::move(value));
        OnValueChanged(old);
    }

    // Writes without any event; true when the value differed. SendUpdateEvent(old) later raises the
    // events as if the change from old had just happened, so several cells can change first and
    // notify afterwards.
    [[nodiscard]] bool Update(T value) {
        if (Detail::SameValue(storedValue_, value))
            return false;
        storedValue_ = std::move(value);
        return true;
    }
    void SendUpdateEvent(const T& oldValue) { OnValueChanged(oldValue); }

    [[nodiscard]] Event<const T&>& ValueChanged() override { return observers_.Made().valueChanged; }
    [[nodiscard]] Event<const T&, const T&>& ValueChangedFrom() override {
        return observers_.Made().valueChangedFrom;
    }
    [[nodiscard]] Event<ISmartProperty&>& SmartPropertyValueChanged() override {
        return observers_.Made().smartPropertyValueChanged;
    }

    [[nodiscard]] std::any ValueObject() const override { return storedValue_; }
    void ValueObject(const std::any& value) override {
        if (!value.has_value()) {
            if constexpr (std::is_class_v<T> || std::is_pointer_v<T>) {
                Value(T{});
                return;
            }
            throw InvalidCastException();
        }
        const T* typed = std::any_cast<T>(&value);
        if (typed == nullptr)
            throw InvalidCastException();
        Value(*typed);
    }
    // Reading gives the value; writing is accepted and ignored.
    [[nodiscard]] std::any ContentObject() const { return storedValue_; }
    void ContentObject(const std::any&) {}

    operator const T&() const { return storedValue_; } // NOLINT(google-explicit-constructor)

    // The stored value as a field, for registering the cell with the serializers ("storedValue").
    [[nodiscard]] static constexpr T SmartProperty::*StoredValueField() {
        return &SmartProperty::storedValue_;
    }

    [[nodiscard]] std::string ToString() const override {
        if constexpr (Detail::IsSharedPtr<T>::value || std::is_pointer_v<T>) {
            if (!storedValue_)
                return "null";
            if constexpr (Formattable<typename std::pointer_traits<T>::element_type>)
                return ToText(*storedValue_);
            else
                return "object";
        } else if constexpr (Formattable<T>) {
            return ToText(storedValue_);
        } else {
            return "object";
        }
    }

protected:
    // Called first on every change.
    virtual void ValueChange() {}

private:
    // Most cells (every leaf of a parsed tree) are never observed, so a cell holds its events behind
    // one pointer, made at the first request; requests may come from any thread.
    struct Observers {
        Event<const T&> valueChanged;
        Event<const T&, const T&> valueChangedFrom;
        Event<ISmartProperty&> smartPropertyValueChanged;
    };

    void OnValueChanged(const T& oldValue) {
        // Handlers see the value of this change even when one of them writes the cell again.
        const T newValue = storedValue_;
        ValueChange();
        const Observers* observers = observers_.Get();
        if (!observers)
            return;
        observers->valueChanged.Raise(newValue);
        observers->valueChangedFrom.Raise(newValue, oldValue);
        observers->smartPropertyValueChanged.Raise(*this);
    }

    T storedValue_{};
    Runtime::LazyBox<Observers> observers_;
};

// The value of a cell that may be missing: the default of T then.
template <typename T> [[nodiscard]] T ValueOf(const SmartProperty<T>* cell) {
    return cell != nullptr ? cell->Value() : T{};
}

} // namespace Velmora
