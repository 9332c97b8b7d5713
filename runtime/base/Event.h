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

// A multicast event. The handler list is immutable and replaced on every change (copy on write,
// swapped atomically), so handlers may add or remove handlers during a raise without a lock: a
// raise calls the handlers that were present when it began, except those removed since.
template <typename... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Connection Add(Handler handler) {
        const auto id = nextId_.fetch_add(1, std::memory_order_relaxed);
        auto entry = std::make_shared<Entry>(id, std::move(handler), true);
        auto current = handlers_.load();
        for (;;) {
            auto next = std::make_shared<List>(current ? *current : List{});
            next->push_back(entry);
            if (handlers_.compare_exchange_weak(current, std::shared_ptr<const List>(next)))
                break;
        }
        return Connection(RemoverHandle(), id);
    }

    void Clear() {
        auto old = handlers_.exchange(std::shared_ptr<const List>{});
        if (old)
            for (const auto& entry : *old)
                entry->alive.store(false);
    }

    [[nodiscard]] std::size_t Count() const {
        auto current = handlers_.load();
        return current ? current->size() : 0;
    }
    [[nodiscard]] bool Empty() const { return Count() == 0; }

    // Calls every handler in subscription order.
    void Raise(Args... args) const {
        auto current = handlers_.load();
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

    // Made at the first subscription: most events (three on every cell of a parsed tree) never
    // get one, and an event without subscribers then costs no allocation.
    std::shared_ptr<Connection::Remover> RemoverHandle() {
        auto current = remover_.load();
        if (current)
            return current;
        auto made = std::make_shared<Connection::Remover>([this](std::uint64_t id) { Remove(id); });
        return remover_.compare_exchange_strong(current, made) ? made : current;
    }

    void Remove(std::uint64_t id) {
        auto current = handlers_.load();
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
            if (handlers_.compare_exchange_weak(current, std::shared_ptr<const List>(next)))
                return;
        }
    }

    std::atomic<std::shared_ptr<const List>> handlers_;
    std::atomic<std::uint64_t> nextId_{1};
    // Connections hold this weakly; it dies with the event, so a late Disconnect is a no-op.
    std::atomic<std::shared_ptr<Connection::Remover>> remover_;
};

} // namespace Runtime
