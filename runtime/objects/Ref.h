#pragma once

#include "runtime/objects/Object.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Runtime {

template <typename T> class Ref;

namespace Detail {

class RefCapture;

// The stored part of every `Ref`. While `Instantiate` copies a tree, each slot constructed on
// this thread is noted (and forgotten again when it dies), so every handle the components' copy
// constructors made, in fields, containers or captured callbacks alike, can be pointed at the
// copy's objects afterwards. No component lists its handles for this.
class RefSlot {
public:
    RefSlot() noexcept { Note(); }
    RefSlot(std::uint32_t index, std::uint32_t generation) noexcept : index_(index), generation_(generation) {
        Note();
    }
    RefSlot(const RefSlot& other) noexcept : index_(other.index_), generation_(other.generation_) { Note(); }
    RefSlot& operator=(const RefSlot& other) noexcept {
        index_ = other.index_;
        generation_ = other.generation_;
        return *this;
    }
    ~RefSlot() {
        if (capturing_ != nullptr)
            Forget();
    }

private:
    template <typename> friend class Runtime::Ref;
    friend class RefCapture;

    void Note() {
        if (capturing_ != nullptr)
            NoteSlow();
    }
    void NoteSlow();
    void Forget();

    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
    static inline thread_local RefCapture* capturing_ = nullptr;
};

// Notes the handles made on this thread while it lives; `Remap` then points those that read one
// of the given objects at its counterpart. An inner capture hides the outer one while it lives.
class RefCapture {
public:
    RefCapture();
    ~RefCapture();
    RefCapture(const RefCapture&) = delete;
    RefCapture& operator=(const RefCapture&) = delete;

    // `counterpart` returns the object a handle to `object` should read instead, or nullptr.
    void Remap(const std::function<const Object*(const Object*)>& counterpart);

private:
    friend class RefSlot;
    std::vector<RefSlot*> slots_;
    RefCapture* previous_;
};

} // namespace Detail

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
            slot_.index_ = base->index_;
            slot_.generation_ = base->generation_;
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <typename U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    [[nodiscard]] T* Get() const {
        // Every slot holds an object created as (a subclass of) T, so the down-cast is exact.
        return static_cast<T*>(Object::Find(slot_.index_, slot_.generation_));
    }
    [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // Same object, even if it has gone away since.
    [[nodiscard]] bool operator==(const Ref& other) const {
        return slot_.index_ == other.slot_.index_ && slot_.generation_ == other.slot_.generation_;
    }
    [[nodiscard]] std::uint64_t Key() const { return (std::uint64_t{slot_.generation_} << 32) | slot_.index_; }

private:
    template <typename> friend class Ref;

    Detail::RefSlot slot_;
};

} // namespace Runtime

template <typename T> struct std::hash<Runtime::Ref<T>> {
    std::size_t operator()(const Runtime::Ref<T>& ref) const noexcept {
        return std::hash<std::uint64_t>{}(ref.Key());
    }
};
