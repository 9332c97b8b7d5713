#pragma once

#include "core/pools/BaseObjectPool.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace Velmora {

// A pool whose elements come from the caller's functions: `elementCreator` makes one (without it,
// a default element: a new object for a shared pointer), `elementDestructor` destroys one the pool
// lets go, `elementResetter` resets one coming back. A pool made with an initial size fills itself.
template <typename T> class ObjectPool final : public BaseObjectPool<T> {
public:
    using Creator = std::function<T()>;
    using Procedure = std::function<void(const T&)>;

    ObjectPool() = default;
    ObjectPool(Creator elementCreator, Procedure elementDestructor)
        : elementCreator_(std::move(elementCreator)), elementDestructor_(std::move(elementDestructor)) {}
    ObjectPool(Creator elementCreator, Procedure elementDestructor, Procedure elementResetter)
        : elementCreator_(std::move(elementCreator)), elementDestructor_(std::move(elementDestructor)),
          elementResetter_(std::move(elementResetter)) {}
    ObjectPool(Creator elementCreator, Procedure elementDestructor, std::int32_t initialSize)
        : ObjectPool(std::move(elementCreator), std::move(elementDestructor)) {
        this->Populate(initialSize);
    }
    ObjectPool(Creator elementCreator, Procedure elementDestructor, Procedure elementResetter,
               std::int32_t initialSize)
        : ObjectPool(std::move(elementCreator), std::move(elementDestructor), std::move(elementResetter)) {
        this->Populate(initialSize);
    }

private:
    [[nodiscard]] T CreateElement() override {
        return elementCreator_ ? elementCreator_() : PoolElement<T>::Create();
    }
    void DestroyElement(const T& element) override {
        if (elementDestructor_)
            elementDestructor_(element);
    }
    void OnObjectReturned(const T& element) override {
        if (elementResetter_)
            elementResetter_(element);
    }

    Creator elementCreator_;
    Procedure elementDestructor_;
    Procedure elementResetter_;
};

} // namespace Velmora
