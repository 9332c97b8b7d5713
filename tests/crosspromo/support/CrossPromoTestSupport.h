/*
 * Lets download tests hold back the answers of a loopback HTTP server, and gives them a running
 * asset service with a download manager on it. Each request is recorded under one mutex and then
 * waits at the gate, so a test closes the gate, starts downloads, waits for them to pile up and
 * opens it again. The fixture starts the behaviour host before the asset service and creates the
 * manager last; its destructor opens the gate first and then takes things down in the opposite
 * order.
 */
#pragma once

#include "assets/AssetsService.h"
#include "core/host/BehaviourHostService.h"
#include "crosspromo/data/AdData.h"
#include "crosspromo/data/AssetsDownloadManager.h"
#include "runtime/testing/TestHost.h"
#include "tests/assets/AssetsTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Testing {

// A creative server on the loopback: "/c/<name>" answers the bytes put for <name> (404 for
// others); while the gate is closed answers wait, so a test can count the downloads in flight.
class CreativeServer {
public:
    CreativeServer() {
        server.Routes().Get(R"(/c/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            std::unique_lock lock(mutex_);
            ++hits_[name];
            order_.push_back(name);
            ++inFlight_;
            maxInFlight_ = std::max(maxInFlight_, inFlight_);
            // One condition variable serves both sides: this wakes a test in WaitForInFlight, and
            // Open wakes the held handlers, hence notify_all in both places.
            changed_.notify_all();
            // The wait gives up the lock, so further requests can enter and be counted. After
            // twenty seconds the answer goes out even if the gate is still closed.
            changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
            --inFlight_;
            // Looked up after the gate, so a Put made while the request is held still decides the
            // answer.
            const auto found = bodies_.find(name);
            if (found == bodies_.end()) {
                response.status = 404;
                response.set_content("missing", "text/plain");
                return;
            }
            response.set_content(found->second, "video/mp4");
        });
        server.Start();
    }
    ~CreativeServer() { Open(); }

    void Put(const std::string& name, std::string body) {
        const std::lock_guard lock(mutex_);
        bodies_[name] = std::move(body);
    }
    [[nodiscard]] std::string Url(const std::string& name) const { return server.Url("/c/" + name); }
    void Close() {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits (at most ten seconds) until `count` answers are held at the gate.
    bool WaitForInFlight(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return inFlight_ >= count; });
    }
    [[nodiscard]] int Hits(const std::string& name) {
        const std::lock_guard lock(mutex_);
        // Indexing adds a zero entry for a name not requested yet, so the answer is then 0.
        return hits_[name];
    }
    [[nodiscard]] int MaxInFlight() {
        const std::lock_guard lock(mutex_);
        return maxInFlight_;
    }
    [[nodiscard]] std::vector<std::string> Order() {
        const std::lock_guard lock(mutex_);
        return order_;
    }

    LoopbackServer server;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, int> hits_;
    std::vector<std::string> order_;
    int inFlight_ = 0;
    // Highest value inFlight_ has reached; with two requests held together and then released it
    // stays 2.
    int maxInFlight_ = 0;
    bool open_ = true;
};

// The framework's asset service over a persistent folder of its own, and a download manager on it.
class CrossPromoDownloads {
public:
    // `crossPromo` is the text of further members of the configuration document.
    explicit CrossPromoDownloads(const std::string& crossPromo = {})
        : world(R"({"CoreAssets": {"timeout": 20000})" + (crossPromo.empty() ? "" : ", " + crossPromo) + "}") {
        assetsService.SetBehaviourHost(&hostService);
        hostService.Initialize();
        assetsService.Initialize();
        manager = Velmora::CrossPromo::AssetsDownloadManager::Create([this] { return &assetsService; });
    }
    ~CrossPromoDownloads() {
        creatives.Open();
        manager.reset();
        assetsService.Deinitialize();
        hostService.Deinitialize();
    }

    static std::shared_ptr<Velmora::CrossPromo::AdData> Creative(const std::string& id, std::string content,
                                                                 std::string host = {}) {
        auto ad = std::make_shared<Velmora::CrossPromo::AdData>();
        ad->internalIdentifier = id;
        ad->name = "App " + id;
        ad->remoteContentAssetUrl = std::move(content);
        ad->remoteHostAssetUrl = std::move(host);
        return ad;
    }

    CreativeServer creatives;
    // Declared ahead of the services so that the configuration exists before they do. For a
    // further member "A": {} the document reads {"CoreAssets": {"timeout": 20000}, "A": {}}; the
    // constructor supplies the comma, so the text must not start with one.
    AssetsWorld world;
    Runtime::TestHost host;
    Velmora::Engine::BehaviourHostService hostService;
    Velmora::Assets::AssetsService assetsService;
    std::shared_ptr<Velmora::CrossPromo::AssetsDownloadManager> manager;
};

} // namespace Testing
