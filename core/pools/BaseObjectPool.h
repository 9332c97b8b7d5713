#pragma once

#include "core/pools/IObjectPool.h"
#include "core/pools/PoolElement.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Velmora {

// The bookkeeping of every pool: a stack of waiting elements, the list of elements handed out and
// the count of elements made. A derived pool says how an element is made and destroyed, and may
// watch elements being taken and returned.
//
// `Count` always equals the elements the pool knows that still exist, so `Active` is exactly the
// number handed out: an element the pool destroys, or finds gone, leaves the count, and `Clear`
// removes only the waiting ones from it. An element that is already gone is dropped without
// calling back, since there is nothing left to reset or destroy. Main thread only.
template <typename T> class BaseObjectPool : public IObjectPool<T> {
public:
    [[nodiscard]] std::int32_t Count() const final { return count_; }
    [[nodiscard]] std::int32_t Active() const final { return count_ - Inactive(); }
    [[nodiscard]] std::int32_t Inactive() const final { return static_cast<std::int32_t>(stack_.size()); }
    [[nodiscard]] std::uint32_t MaximumInactiveElements() const final { return maximumInactiveElements_; }
    void MaximumInactiveElements(std::uint32_t maximum) final { maximumInactiveElements_ = maximum; }

    [[nodiscard]] T Get() override {
        T element = TakeWaiting();
        objectsInUse_.push_back(element);
        OnObjectTaken(element);
        return element;
    }

    void Release(const T& element) override {
        const auto found = std::find(objectsInUse_.begin(), objectsInUse_.end(), element);
        if (found == objectsInUse_.end())
            return;
        objectsInUse_.erase(found);
        if (!PoolElement<T>::Exists(element)) {
            --count_;
            return;
        }
        if (maximumInactiveElements_ != 0 && stack_.size() >= maximumInactiveElements_) {
            OnObjectReturned(element);
            DestroyElement(element);
            --count_;
            return;
        }
        stack_.push_back(element);
        OnObjectReturned(element);
    }

    void Clear() override {
        while (!stack_.empty()) {
            T element = std::move(stack_.back());
            stack_.pop_back();
            --count_;
            if (PoolElement<T>::Exists(element))
                DestroyElement(element);
        }
    }

    void Populate(std::int32_t size) override {
        while (Inactive() < size) {
            stack_.push_back(CreateElement());
            ++count_;
        }
    }

protected:
    BaseObjectPool() = default;
    BaseObjectPool(const BaseObjectPool&) = delete;
    BaseObjectPool& operator=(const BaseObjectPool&) = delete;

    [[nodiscard]] virtual T CreateElement() = 0;
    virtual void DestroyElement(const T& element) = 0;
    virtual void OnObjectTaken(const T& /*element*/) {}
    virtual void OnObjectReturned(const T& /*element*/) {}

    // The elements handed out and not yet released, in the order they were handed out.
    [[nodiscard]] const std::vector<T>& ObjectsInUse() const { return objectsInUse_; }

private:
    [[nodiscard]] T TakeWaiting() {
        while (!stack_.empty()) {
            T element = std::move(stack_.back());
            stack_.pop_back();
            if (PoolElement<T>::Exists(element))
                return element;
            --count_;
        }
        ++count_;
        return CreateElement();
    }

    std::vector<T> stack_;
    std::vector<T> objectsInUse_;
    std::int32_t count_ = 0;
    std::uint32_t maximumInactiveElements_ = 0;
};

} // namespace Velmora
