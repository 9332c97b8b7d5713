#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

namespace Velmora {

// Block storage for the nodes of one parsed document. A parse makes thousands of small cells and
// trees that live and die together; taking them from a few large blocks spares one heap call per
// node on the way in and on the way out. Memory is given back only when the arena goes, which is
// when the last allocator over it goes: every node made through an ArenaAllocator keeps its arena
// alive, so a cell or sub-tree that outlives its document stays valid.
//
// Allocation is for one thread at a time (the parser's); the reference count may drop on any.
class NodeArena {
public:
    // A new arena with one reference, held by the caller (see Release).
    [[nodiscard]] static NodeArena* Create() { return new NodeArena(); }

    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    [[nodiscard]] void* Allocate(std::size_t size, std::size_t alignment) {
        std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
        if (block_ == nullptr || at + size > capacity_) {
            NewBlock(size + alignment);
            at = (used_ + alignment - 1) & ~(alignment - 1);
        }
        used_ = at + size;
        return block_ + at;
    }

    void Retain() noexcept { references_.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept {
        if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    // Each block starts with the link to the one before it.
    struct alignas(16) BlockHead {
        BlockHead* previous;
        std::size_t size;
    };
    // Blocks stay below the size the C library maps from the system one by one, and up to
    // SpareBlocks of them wait for the next document after one goes, so that a parse after a
    // parse reuses warm memory instead of faulting fresh pages in.
    static constexpr std::size_t BlockSize = 64 * 1024;
    static constexpr std::size_t SpareBlocks = 64;

    struct Spares {
        std::mutex lock;
        BlockHead* first = nullptr;
        std::size_t count = 0;
    };
    // Never destroyed: documents may go during the process's exit.
    static Spares& SpareList() {
        static auto* spares = new Spares();
        return *spares;
    }

    NodeArena() = default;
    ~NodeArena() {
        Spares& spares = SpareList();
        const std::lock_guard guard(spares.lock);
        for (BlockHead* head = last_; head != nullptr;) {
            BlockHead* previous = head->previous;
            if (head->size == BlockSize && spares.count < SpareBlocks) {
                head->previous = spares.first;
                spares.first = head;
                ++spares.count;
            } else {
                ::operator delete(head);
            }
            head = previous;
        }
    }

    [[nodiscard]] static BlockHead* TakeSpare() {
        Spares& spares = SpareList();
        const std::lock_guard guard(spares.lock);
        BlockHead* head = spares.first;
        if (head != nullptr) {
            spares.first = head->previous;
            --spares.count;
        }
        return head;
    }

    void NewBlock(std::size_t least) {
        const std::size_t size = least + sizeof(BlockHead) > BlockSize ? least + sizeof(BlockHead) : BlockSize;
        BlockHead* head = size == BlockSize ? TakeSpare() : nullptr;
        if (head == nullptr)
            head = static_cast<BlockHead*>(::operator new(size));
        head->size = size;
        head->previous = last_;
        last_ = head;
        block_ = reinterpret_cast<std::byte*>(head);
        capacity_ = size;
        used_ = sizeof(BlockHead);
    }

    std::atomic<std::size_t> references_{1};
    BlockHead* last_ = nullptr;
    std::byte* block_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// A standard allocator over a NodeArena, for std::allocate_shared: freeing is left to the arena.
template <typename T> class ArenaAllocator {
public:
    using value_type = T;

    explicit ArenaAllocator(NodeArena& arena) noexcept : arena_(&arena) { arena_->Retain(); }
    ArenaAllocator(const ArenaAllocator& other) noexcept : arena_(other.arena_) { arena_->Retain(); }
    template <typename U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept // NOLINT(google-explicit-constructor)
        : arena_(other.Arena()) {
        arena_->Retain();
    }
    ArenaAllocator& operator=(const ArenaAllocator&) = delete;
    ~ArenaAllocator() { arena_->Release(); }

    [[nodiscard]] T* allocate(std::size_t count) {
        return static_cast<T*>(arena_->Allocate(count * sizeof(T), alignof(T)));
    }
    void deallocate(T*, std::size_t) noexcept {}

    [[nodiscard]] NodeArena* Arena() const noexcept { return arena_; }
    template <typename U> bool operator==(const ArenaAllocator<U>& other) const noexcept {
        return arena_ == other.Arena();
    }

private:
    NodeArena* arena_;
};

} // namespace Velmora
