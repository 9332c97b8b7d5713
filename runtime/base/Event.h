#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Runtime {

// The handle of one subscription. Removing it twice, or after its event is gone, is harmless.
class Connection {
public:
    Connection() = default;
    void Disconnect() {
        if (auto remove = remove_.lock())
            (*remove)(id_);
        remove_.reset();
    }
    [[nodiscard]] bool Connected() const { return !remove_.expired(); }

private:
    template <typename...> friend class Event;
    using Remover = std::function<void(std::uint64_t)>;
    Connection(std::weak_ptr<Remover> remove, std::uint64_t id) : remove_(std::move(remove)), id_(id) {}

    std::weak_ptr<Remover> remove_;
    std::uint64_t id_ = 0;
};

// A connection that disconnects when it goes out of scope. Components that listen hold these, so
// a destroyed object is never called.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection connection) : connection_(std::move(connection)) {}
    ScopedConnection(ScopedConnection&&) noexcept = default;
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            connection_.Disconnect();
            connection_ = std::move(other.connection_);
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { connection_.Disconnect(); }

    void Disconnect() { connection_.Disconnect(); }
    [[nodiscard]] bool Connected() const { return connection_.Connected(); }

private:
    Connection connection_;
};

// A value made at its first request, by whichever thread asks first; until then one null pointer.
// For storage that most owners never need.
template <typename T> class LazyBox {
public:
    LazyBox() = default;
    LazyBox(const LazyBox&) = delete;
    LazyBox& operator=(const LazyBox&) = delete;
    ~LazyBox() { delete value_.load(std::memory_order_acquire); }

    [[nodiscard]] T* Get() const { return value_.load(std::memory_order_acquire); }
    template <typename... Args> T& Made(Args&&... args) {
        T* current = Get();
        if (current)
            return *current;
        auto* made = new T(std::forward<Args>(args)...);
        if (value_.compare_exchange_strong(current, made, std::memory_order_acq_rel,
                                           std::memory_order_acquire))
            return *made;
        delete made;
        return *current;
    }

private:
    std::atomic<T*> value_{nullptr};
};

// A multicast event. The handler list is immutable and replaced on every change (copy on write,
// swapped atomically), so handlers may add or remove handlers during a raise without a lock: a
// raise calls the handlers that were present when it began, except those removed since.
//
// Most events never get a subscriber (three on every cell of a parsed tree, one on every node), so
// an event is one pointer until its first subscription makes its state.
template <typename... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Connection Add(Handler handler) {
        State& state = state_.Made(*this);
        const auto id = state.nextId.fetch_add(1, std::memory_order_relaxed);
        auto entry = std::make_shared<Entry>(id, std::move(handler), true);
        auto current = state.handlers.load();
        for (;;) {
            auto next = std::make_shared<List>(current ? *current : List{});
            next->push_back(entry);
            if (state.handlers.compare_exchange_weak(current, std::shared_ptr<const List>(next)))
                break;
        }
        return Connection(state.remover, id);
    }

    void Clear() {
        State* state = state_.Get();
        if (!state)
            return;
        auto old = state->handlers.exchange(std::shared_ptr<const List>{});
        if (old)
            for (const auto& entry : *old)
                entry->alive.store(false);
    }

    [[nodiscard]] std::size_t Count() const {
        const State* state = state_.Get();
        if (!state)
            return 0;
        auto current = state->handlers.load();
        return current ? current->size() : 0;
    }
    [[nodiscard]] bool Empty() const { return Count() == 0; }

    // Calls every handler in subscription order.
    void Raise(Args... args) const {
        const State* state = state_.Get();
        if (!state)
            return;
        auto current = state->handlers.load();
        if (!current)
            return;
        for (const auto& entry : *current)
            if (entry->alive.load())
                entry->handler(args...);
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

private:
    struct Entry {
        std::uint64_t id;
        Handler handler;
        std::atomic<bool> alive;
        Entry(std::uint64_t i, Handler h, bool a) : id(i), handler(std::move(h)), alive(a) {}
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    struct State {
        explicit State(Event& event)
            : remover(
                  std::make_shared<Connection::Remover>([&event](std::uint64_t id) { event.Remove(id); })) {}
        std::atomic<std::shared_ptr<const List>> handlers;
        std::atomic<std::uint64_t> nextId{1};
        // Connections hold this weakly; it dies with the event, so a late Disconnect is a no-op.
        const std::shared_ptr<Connection::Remover> remover;
    };

    void Remove(std::uint64_t id) {
        State* state = state_.Get();
        if (!state)
            return;
        auto current = state->handlers.load();
        for (;;) {
            if (!current)
                return;
            auto found =
                std::find_if(current->begin(), current->end(), [id](const auto& e) { return e->id == id; });
            if (found == current->end())
                return;
            (*found)->alive.store(false);
            auto next = std::make_shared<List>();
            next->reserve(current->size() - 1);
            for (const auto& entry : *current)
                if (entry->id != id)
                    next->push_back(entry);
            if (state->handlers.compare_exchange_weak(current, std::shared_ptr<const List>(next)))
                return;
        }
    }

    LazyBox<State> state_;
};

} // namespace Runtime
