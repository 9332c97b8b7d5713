#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora {

// A map from text keys that keeps insertion order, so that trees are walked, merged and written
// in the order their keys arrived, on every run. Small maps are searched directly; larger ones
// through a hash index over the stored keys, rebuilt when the entries move.
template <typename V> class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedMap() = default;
    // Takes the entries as they are; their keys must be distinct.
    explicit OrderedMap(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    // A copy gets its own index: the views of the original point into the original's keys.
    OrderedMap(const OrderedMap& other) : entries_(other.entries_) {}
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            entries_ = other.entries_;
            index_.reset();
        }
        return *this;
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    [[nodiscard]] const V* Find(std::string_view key) const {
        const auto at = IndexOf(key);
        return at == npos ? nullptr : &entries_[at].second;
    }
    [[nodiscard]] V* Find(std::string_view key) {
        const auto at = IndexOf(key);
        return at == npos ? nullptr : &entries_[at].second;
    }
    [[nodiscard]] bool Contains(std::string_view key) const { return IndexOf(key) != npos; }

    // Adds a key that is not there yet.
    V& Add(std::string key, V value) {
        const auto* before = entries_.data();
        entries_.emplace_back(std::move(key), std::move(value));
        if (entries_.data() != before)
            index_.reset();
        else if (index_)
            index_->emplace(entries_.back().first, entries_.size() - 1);
        return entries_.back().second;
    }
    bool Remove(std::string_view key) {
        const auto at = IndexOf(key);
        if (at == npos)
            return false;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        index_.reset();
        return true;
    }
    void Clear() {
        entries_.clear();
        index_.reset();
    }

    [[nodiscard]] std::size_t Size() const { return entries_.size(); }
    [[nodiscard]] bool Empty() const { return entries_.empty(); }
    [[nodiscard]] const_iterator begin() const { return entries_.begin(); }
    [[nodiscard]] const_iterator end() const { return entries_.end(); }
    void Reserve(std::size_t count) {
        if (count > entries_.capacity()) {
            entries_.reserve(count);
            index_.reset();
        }
    }

    // Up to this size a lookup compares the keys one by one.
    static constexpr std::size_t LinearLimit = 12;

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    [[nodiscard]] std::size_t IndexOf(std::string_view key) const {
        if (entries_.size() <= LinearLimit) {
            for (std::size_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].first == key)
                    return i;
            return npos;
        }
        if (!index_) {
            index_ = std::make_unique<Index>();
            index_->reserve(entries_.size() * 2);
            for (std::size_t i = 0; i < entries_.size(); ++i)
                index_->emplace(entries_[i].first, i);
        }
        const auto found = index_->find(key);
        return found == index_->end() ? npos : found->second;
    }

    using Index = std::unordered_map<std::string_view, std::size_t>;

    std::vector<Entry> entries_;
    // Views of the keys in entries_: valid until the entries move. Held by pointer because most maps
    // stay small and never make one, and trees hold two maps per node.
    mutable std::unique_ptr<Index> index_;
};

} // namespace Velmora
