#pragma once

#include "runtime/objects/Object.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Runtime {

// A weak handle to a scene object. It reads empty (nullptr, false) once its object has gone away
// at the end of the frame in which it was destroyed; until then it reads the object, as before.
// Index 0 is never a live slot, so a default Ref is empty.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            const Object* base = object;
            index_ = base->index_;
            generation_ = base->generation_;
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <typename U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    [[nodiscard]] T* Get() const {
        // Every slot holds an object created as (a subclass of) T, so the down-cast is exact.
        return static_cast<T*>(Object::Find(index_, generation_));
    }
    [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // Same object, even if it has gone away since.
    [[nodiscard]] bool operator==(const Ref& other) const {
        return index_ == other.index_ && generation_ == other.generation_;
    }
    [[nodiscard]] std::uint64_t Key() const { return (std::uint64_t{generation_} << 32) | index_; }

private:
    template <typename> friend class Ref;

    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

} // namespace Runtime

template <typename T> struct std::hash<Runtime::Ref<T>> {
    std::size_t operator()(const Runtime::Ref<T>& ref) const noexcept {
        return std::hash<std::uint64_t>{}(ref.Key());
    }
};
