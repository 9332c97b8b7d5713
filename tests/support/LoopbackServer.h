#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Testing {

// An HTTP server on 127.0.0.1 at a port the system picks. Add routes through Routes(), then
// Start(). Handlers that must stall call Stall(), which returns when the server is torn down.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] httplib::Server& Routes() { return server_; }
    void Start();
    [[nodiscard]] std::string Url(std::string_view path) const;
    [[nodiscard]] int Port() const { return port_; }

    // Blocks a handler until the server stops (or a minute has passed, so nothing hangs forever).
    void Stall();
    // A GET route that never answers; Stalled() counts the requests it holds.
    void AddStall(const std::string& path);

    // Requests that reached the server, on any route.
    [[nodiscard]] int Requests() const { return requests_.load(); }
    [[nodiscard]] int Stalled() const { return stalled_.load(); }
    // Waits until Stalled() exceeds `count`.
    void WaitForStalled(int count) const;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::atomic<int> requests_{0};
    std::atomic<int> stalled_{0};
};

} // namespace Testing
