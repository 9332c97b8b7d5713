/*
 * Runs an HTTP server on a thread of its own. The constructor already binds the port, so Url() can
 * be used before Start() begins to answer. Handlers share atomic counters and a guarded stop flag
 * with the test's thread.
 */
#include "tests/support/LoopbackServer.h"

#include <stdexcept>

namespace Testing {

LoopbackServer::LoopbackServer() {
    // One request per connection: a client's idle kept-alive connection would otherwise hold up
    // the server's shutdown for seconds.
    server_.set_keep_alive_max_count(1);
    // Unhandled hands the request on to the normal routing, so this step only counts.
    server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        ++requests_;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("cannot bind a loopback port");
}

LoopbackServer::~LoopbackServer() {
    {
        // The flag goes up before the join: a handler still waiting in Stall() would otherwise
        // hold up the shutdown until its minute is over.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    if (thread_.joinable())
        thread_.join();
}

void LoopbackServer::Start() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LoopbackServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackServer::Stall() {
    std::unique_lock lock(mutex_);
    released_.wait_for(lock, std::chrono::minutes(1), [this] { return stopping_; });
}

void LoopbackServer::AddStall(const std::string& path) {
    server_.Get(path, [this](const httplib::Request&, httplib::Response&) {
        ++stalled_;
        Stall();
    });
}

void LoopbackServer::WaitForStalled(int count) const {
    while (stalled_.load() <= count)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace Testing
