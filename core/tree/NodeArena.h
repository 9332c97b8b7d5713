#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

namespace Velmora {

// Block storage for the nodes of one parsed document. A parse makes thousands of small cells and
// trees that live and die together; taking them from a few large blocks spares one heap call per
// node on the way in and on the way out. Memory is given back only when the arena goes, which is
// when its owner and every node made from it have gone: each node holds one reference from its
// allocation to its release, so a cell or sub-tree that outlives its document stays valid.
//
// Allocation is for the owner's thread while it holds the arena; nodes may go on any thread. The
// owner takes node references in batches, so that making a node costs no atomic operation, and
// gives the unused ones back with its own in Release.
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

    // A reference for one node about to be made (owner's thread).
    void RetainNode() noexcept {
        if (credits_ == 0) {
            references_.fetch_add(CreditBatch, std::memory_order_relaxed);
            credits_ = CreditBatch;
        }
        --credits_;
    }
    // A node's reference given back (any thread).
    void ReleaseNode() noexcept { Drop(1); }
    // The owner's reference given back, with the node references it took and did not use.
    void Release() noexcept {
        const std::size_t count = credits_ + 1;
        credits_ = 0;
        Drop(count);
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

    static constexpr std::size_t CreditBatch = 4096;

    void Drop(std::size_t count) noexcept {
        if (references_.fetch_sub(count, std::memory_order_acq_rel) == count)
            delete this;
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
    std::size_t credits_ = 0;
    BlockHead* last_ = nullptr;
    std::byte* block_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// A standard allocator over a NodeArena, for std::allocate_shared: freeing is left to the arena.
// The allocator itself holds no reference: each allocation does, until its deallocation, which is
// the last use of the arena by the shared object's control block.
template <typename T> class ArenaAllocator {
public:
    using value_type = T;

    explicit ArenaAllocator(NodeArena& arena) noexcept : arena_(&arena) {}
    ArenaAllocator(const ArenaAllocator& other) noexcept = default;
    template <typename U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept // NOLINT(google-explicit-constructor)
        : arena_(other.Arena()) {}
    ArenaAllocator& operator=(const ArenaAllocator&) = delete;
    ~ArenaAllocator() = default;

    [[nodiscard]] T* allocate(std::size_t count) {
        void* node = arena_->Allocate(count * sizeof(T), alignof(T));
        arena_->RetainNode();
        return static_cast<T*>(node);
    }
    void deallocate(T*, std::size_t) noexcept { arena_->ReleaseNode(); }

    [[nodiscard]] NodeArena* Arena() const noexcept { return arena_; }
    template <typename U> bool operator==(const ArenaAllocator<U>& other) const noexcept {
        return arena_ == other.Arena();
    }

private:
    NodeArena* arena_;
};

} // namespace Velmora
