#pragma once

#include "core/tree/NodeArena.h"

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
//
// A parser's map may keep its entries in one block of a document's NodeArena (holding a reference
// to it, as a node does) until its first change, which moves them to the heap.
template <typename V> class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;
    using const_iterator = const Entry*;

    OrderedMap() = default;
    // Takes the entries as they are; their keys must be distinct.
    explicit OrderedMap(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    // Moves the entries [first, last) into one block of the arena (owner's thread); their keys must
    // be distinct.
    OrderedMap(Entry* first, Entry* last, NodeArena& arena) {
        if (first == last)
            return;
        const auto count = static_cast<std::size_t>(last - first);
        void* memory = arena.Allocate(sizeof(Block) + count * sizeof(Entry), alignof(Block));
        arena.RetainNode();
        block_ = new (memory) Block{&arena, 0};
        Entry* to = block_->Entries();
        for (; first != last; ++first, ++block_->size)
            new (to + block_->size) Entry(std::move(*first));
    }
    // A copy gets its own index: the views of the original point into the original's keys.
    OrderedMap(const OrderedMap& other) : entries_(other.begin(), other.end()) {}
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            std::vector<Entry> copy(other.begin(), other.end());
            DropBlock();
            entries_ = std::move(copy);
            index_.reset();
        }
        return *this;
    }
    OrderedMap(OrderedMap&& other) noexcept
        : entries_(std::move(other.entries_)), block_(std::exchange(other.block_, nullptr)),
          index_(std::move(other.index_)) {}
    OrderedMap& operator=(OrderedMap&& other) noexcept {
        if (this != &other) {
            DropBlock();
            entries_ = std::move(other.entries_);
            block_ = std::exchange(other.block_, nullptr);
            index_ = std::move(other.index_);
        }
        return *this;
    }
    ~OrderedMap() { DropBlock(); }

    [[nodiscard]] const V* Find(std::string_view key) const {
        const auto at = IndexOf(key);
        return at == npos ? nullptr : &Data()[at].second;
    }
    [[nodiscard]] V* Find(std::string_view key) {
        const auto at = IndexOf(key);
        return at == npos ? nullptr : &Data()[at].second;
    }
    [[nodiscard]] bool Contains(std::string_view key) const { return IndexOf(key) != npos; }

    // Adds a key that is not there yet.
    V& Add(std::string key, V value) {
        Thaw();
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
        Thaw();
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        index_.reset();
        return true;
    }
    void Clear() {
        DropBlock();
        entries_.clear();
        index_.reset();
    }

    [[nodiscard]] std::size_t Size() const { return block_ ? block_->size : entries_.size(); }
    [[nodiscard]] bool Empty() const { return Size() == 0; }
    [[nodiscard]] const_iterator begin() const { return Data(); }
    [[nodiscard]] const_iterator end() const { return Data() + Size(); }
    void Reserve(std::size_t count) {
        Thaw();
        if (count > entries_.capacity()) {
            entries_.reserve(count);
            index_.reset();
        }
    }

    // Up to this size a lookup compares the keys one by one.
    static constexpr std::size_t LinearLimit = 12;

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The arena block: its header, then the entries.
    struct alignas(Entry) Block {
        NodeArena* arena;
        std::size_t size;
        [[nodiscard]] Entry* Entries() { return reinterpret_cast<Entry*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(Entry) == 0);

    [[nodiscard]] const Entry* Data() const { return block_ ? block_->Entries() : entries_.data(); }
    [[nodiscard]] Entry* Data() { return block_ ? block_->Entries() : entries_.data(); }

    void DropBlock() noexcept {
        if (!block_)
            return;
        Block* block = std::exchange(block_, nullptr);
        for (std::size_t i = 0; i < block->size; ++i)
            block->Entries()[i].~Entry();
        index_.reset();
        block->arena->ReleaseNode();
    }
    // Before a change: the entries move to the heap.
    void Thaw() {
        if (!block_)
            return;
        std::vector<Entry> moved;
        moved.reserve(block_->size + 1);
        for (std::size_t i = 0; i < block_->size; ++i)
            moved.push_back(std::move(block_->Entries()[i]));
        DropBlock();
        entries_ = std::move(moved);
    }

    [[nodiscard]] std::size_t IndexOf(std::string_view key) const {
        const Entry* entries = Data();
        const std::size_t size = Size();
        if (size <= LinearLimit) {
            for (std::size_t i = 0; i < size; ++i)
                if (entries[i].first == key)
                    return i;
            return npos;
        }
        if (!index_) {
            index_ = std::make_unique<Index>();
            index_->reserve(size * 2);
            for (std::size_t i = 0; i < size; ++i)
                index_->emplace(entries[i].first, i);
        }
        const auto found = index_->find(key);
        return found == index_->end() ? npos : found->second;
    }

    using Index = std::unordered_map<std::string_view, std::size_t>;

    std::vector<Entry> entries_;
    Block* block_ = nullptr;
    // Views of the keys in the entries: valid until the entries move. Held by pointer because most maps
    // stay small and never make one, and trees hold two maps per node.
    mutable std::unique_ptr<Index> index_;
};

} // namespace Velmora
