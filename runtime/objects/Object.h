#pragma once

#include <cstdint>

namespace Runtime {

namespace Detail {
class RefCapture;
}

// The base of everything that lives in a scene (game objects and components). Each object owns a
// slot in one process-wide handle table; the slot's generation changes when the object goes away,
// so a `Ref` taken earlier never reads a later object that reuses the slot. Main thread only.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique among live objects and never reused while a handle to the old object could exist.
    [[nodiscard]] std::uint64_t GetInstanceID() const { return (std::uint64_t{generation_} << 32) | index_; }
    // True once destruction was requested; the object lives on, silent, until the end of the frame.
    [[nodiscard]] bool IsDestroying() const { return destroying_; }

protected:
    Object();
    // A copy (for `Clone`) is a new object with a slot of its own.
    explicit Object(const Object* /*copyOf*/) : Object() {}

private:
    friend class World;
    friend class Detail::RefCapture;
    template <typename> friend class Ref;

    [[nodiscard]] static Object* Find(std::uint32_t index, std::uint32_t generation);

    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
    bool destroying_ = false;
};

} // namespace Runtime
