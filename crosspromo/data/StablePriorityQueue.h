#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace Velmora::CrossPromo {

// A min-priority queue whose equal priorities leave in insertion order; an item keeps its place
// among equals when its priority changes. Small by use (one entry per waiting file), so a plain
// vector searched in full does.
template <typename T> class StablePriorityQueue {
public:
    void Enqueue(T item, double priority) { items_.push_back(Entry{std::move(item), priority, next_++}); }

    [[nodiscard]] bool Empty() const { return items_.empty(); }
    [[nodiscard]] std::size_t Count() const { return items_.size(); }
    [[nodiscard]] bool Contains(const T& item) const { return Find(item) != items_.end(); }
    [[nodiscard]] std::optional<double> PriorityOf(const T& item) const {
        const auto found = Find(item);
        return found == items_.end() ? std::nullopt : std::optional<double>(found->priority);
    }
    // False when the item is not waiting.
    bool UpdatePriority(const T& item, double priority) {
        const auto found = std::find_if(items_.begin(), items_.end(), [&](const Entry& e) { return e.item == item; });
        if (found == items_.end())
            return false;
        found->priority = priority;
        return true;
    }
    // The lowest priority, the earliest of equals. The queue must not be empty.
    T Dequeue() {
        const auto first = std::min_element(items_.begin(), items_.end(), [](const Entry& a, const Entry& b) {
            return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
        });
        T item = std::move(first->item);
        items_.erase(first);
        return item;
    }
    void Clear() { items_.clear(); }

private:
    struct Entry {
        T item;
        double priority;
        std::uint64_t order;
    };
    typename std::vector<Entry>::const_iterator Find(const T& item) const {
        return std::find_if(items_.begin(), items_.end(), [&](const Entry& e) { return e.item == item; });
    }

    std::vector<Entry> items_;
    std::uint64_t next_ = 0;
};

} // namespace Velmora::CrossPromo
