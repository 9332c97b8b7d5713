#pragma once

#include <cstdint>

namespace Velmora {

// A pool of reusable elements: `Get` hands one out (made when none is waiting), `Release` takes it
// back. `Count` is how many elements the pool made that still exist, `Inactive` how many wait on
// the pool, `Active` how many are handed out. `MaximumInactiveElements` bounds the waiting ones
// (0: no bound); an element released beyond it is destroyed.
template <typename T> class IObjectPool {
public:
    virtual ~IObjectPool() = default;

    [[nodiscard]] virtual std::int32_t Count() const = 0;
    [[nodiscard]] virtual std::int32_t Active() const = 0;
    [[nodiscard]] virtual std::int32_t Inactive() const = 0;
    [[nodiscard]] virtual std::uint32_t MaximumInactiveElements() const = 0;
    virtual void MaximumInactiveElements(std::uint32_t maximum) = 0;

    [[nodiscard]] virtual T Get() = 0;
    virtual void Release(const T& element) = 0;
    // Destroys the waiting elements; elements handed out stay usable and may be released later.
    virtual void Clear() = 0;
    // Makes elements until `size` are waiting.
    virtual void Populate(std::int32_t size) = 0;
};

} // namespace Velmora
