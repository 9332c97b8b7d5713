#pragma once

#include "core/diagnostics/CoreException.h"
#include "core/text/Format.h"
#include "runtime/random/Random.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Velmora {

// Small sequence helpers shared by the start-up ordering, the save controller and audio.
class ExtensionMethods {
public:
    // Depth-first topological sort: each item comes as early as possible, directly after those of
    // its dependencies not placed yet, so the source order is kept wherever the dependencies allow.
    // With `throwOnCycle` a cycle raises InvalidOperationException "Cyclic dependency found on item
    // '{0}'" naming the item reached twice (in `describe`'s text form); without, the edge that
    // closes it is ignored.
    template <typename T, typename Dependencies, typename Describe>
    [[nodiscard]] static std::vector<T> TopologicalSort(const std::vector<T>& source,
                                                        Dependencies&& dependencies, bool throwOnCycle,
                                                        Describe&& describe) {
        std::vector<T> sorted;
        std::unordered_set<T> visited;
        std::unordered_set<T> placed;
        const std::function<void(const T&)> visit = [&](const T& item) {
            if (visited.contains(item)) {
                if (throwOnCycle && !placed.contains(item))
                    throw InvalidOperationException(
                        Format("Cyclic dependency found on item '{0}'", describe(item)));
                return;
            }
            visited.insert(item);
            for (const T& dependency : dependencies(item))
                visit(dependency);
            sorted.push_back(item);
            placed.insert(item);
        };
        for (const T& item : source)
            visit(item);
        return sorted;
    }
    template <typename T, typename Dependencies>
    [[nodiscard]] static std::vector<T> TopologicalSort(const std::vector<T>& source,
                                                        Dependencies&& dependencies, bool throwOnCycle) {
        return TopologicalSort(source, std::forward<Dependencies>(dependencies), throwOnCycle,
                               [](const T& item) { return ToText(item); });
    }

    // Fisher-Yates in place, drawing from `random` (the engine's generator by default).
    template <typename T> static void Shuffle(std::vector<T>& list, Runtime::Random& random) {
        if (list.size() < 2)
            return;
        for (std::size_t i = list.size() - 1; i >= 1; --i)
            Swap(list, i, static_cast<std::size_t>(random.Range(0, static_cast<int>(i) + 1)));
    }
    template <typename T> static void Shuffle(std::vector<T>& list) {
        Shuffle(list, Runtime::Random::Global());
    }
    template <typename T> static void Swap(std::vector<T>& list, std::size_t i, std::size_t j) {
        std::swap(list[i], list[j]);
    }

    // The last element, or a default value for a missing or empty list.
    template <typename T> [[nodiscard]] static T Last(const std::vector<T>* list) {
        return list != nullptr && !list->empty() ? list->back() : T{};
    }
    template <typename T> [[nodiscard]] static T Last(const std::vector<T>& list) { return Last(&list); }

    // A sequence of exactly this one item.
    template <typename T> [[nodiscard]] static std::vector<T> Yield(T item) {
        std::vector<T> one;
        one.push_back(std::move(item));
        return one;
    }
};

} // namespace Velmora
