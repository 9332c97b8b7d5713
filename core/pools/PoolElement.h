#pragma once

#include "runtime/objects/Ref.h"

#include <memory>
#include <type_traits>

namespace Velmora {

// How a pool tells whether an element still exists: a scene object destroyed while it waited on
// the pool (a scene change) counts as gone from the moment it was destroyed, and a pointer may be
// null; any other element always exists. `Create` gives the element of a pool without a creator.
template <typename T> struct PoolElement {
    [[nodiscard]] static bool Exists(const T& /*element*/) { return true; }
    [[nodiscard]] static T Create() { return T{}; }
};

template <typename U> struct PoolElement<Runtime::Ref<U>> {
    [[nodiscard]] static bool Exists(const Runtime::Ref<U>& element) {
        const U* object = element.Get();
        return object != nullptr && !object->IsDestroying();
    }
    [[nodiscard]] static Runtime::Ref<U> Create() { return {}; }
};

template <typename U> struct PoolElement<std::shared_ptr<U>> {
    [[nodiscard]] static bool Exists(const std::shared_ptr<U>& element) { return element != nullptr; }
    [[nodiscard]] static std::shared_ptr<U> Create() { return std::make_shared<U>(); }
};

template <typename U> struct PoolElement<U*> {
    [[nodiscard]] static bool Exists(U* element) { return element != nullptr; }
    [[nodiscard]] static U* Create() { return nullptr; }
};

} // namespace Velmora
