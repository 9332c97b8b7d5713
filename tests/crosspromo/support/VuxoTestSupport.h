/*
 * Supplies what the vuxo connector talks to: a scripted loopback server, an identifier service
 * that calls back immediately, and an environment of callables wired to them. A request to the
 * server is kept, given the next scripted answer and then either answered or stalled. The
 * callables read the world's fields when they run, so a test can change a flag after building the
 * environment, and the world has to outlive it. Waits are noted rather than slept, which lets
 * delays be checked without spending the time.
 */
#pragma once

#include "core/services/CoreService.h"
#include "crosspromo/vuxo/VuxoConfigNode.h"
#include "crosspromo/vuxo/VuxoEnvironment.h"
#include "runtime/net/HttpClient.h"
#include "services/advertisingid/IAdvertisingIdService.h"
#include "services/privacy/ScriptedConsentService.h"
#include "tests/support/LoopbackServer.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Testing {

// An identifier service that answers at once with what the test put.
class FakeAdvertisingIdService final : public Velmora::CoreService, public Velmora::AdvertisingId::IAdvertisingIdService {
public:
    Velmora::Event<Velmora::Privacy::ConsentStatus>& ConsentStatusChanged() override { return changed_; }
    void GetAdvertisingIdInfoAsync(Velmora::AdvertisingId::AdvertisingIdInfoCallback callback) override {
        // Counted before the callback, which runs inside this call and can therefore already see
        // the new number.
        ++requests;
        callback(answer);
    }
    [[nodiscard]] Velmora::Privacy::ConsentStatus GetCachedConsentStatus() const override { return answer.ConsentStatus; }

    // Both the callback and GetCachedConsentStatus read this, so changing its status keeps the two
    // in step.
    Velmora::AdvertisingId::AdvertisingIdInfo answer{true, "5f1c8a2e-0d4b-4e7a-9c3f-7b2d1e6a9c40",
                                                     Velmora::Privacy::ConsentStatus::Granted, ""};
    int requests = 0;

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}

private:
    Velmora::Event<Velmora::Privacy::ConsentStatus> changed_;
};

// The cross-promotion server on the loopback: "api/queue" and "api/event" take POSTs and answer
// from a script (the last answer repeats); every body that arrived is kept.
class VuxoServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool stall = false;
    };

    VuxoServer() {
        for (const char* route : {"/api/queue", "/api/event"}) {
            // A copy for the handler to capture by value, since it runs after the loop variable is
            // gone.
            const std::string path = route;
            server.Routes().Post(path, [this, path](const httplib::Request& request, httplib::Response& response) {
                // Without a script the request gets this default: status 200 and no body.
                Answer answer;
                {
                    // The lock ends with this block, before a possible stall, so the other route
                    // and Received are not blocked meanwhile.
                    const std::lock_guard lock(mutex_);
                    received_[path].push_back(request.body);
                    auto& script = script_[path];
                    if (!script.empty()) {
                        answer = script.front();
                        // The last answer is left in place: a script of 500, 200 gives 500, 200,
                        // 200 and so on.
                        if (script.size() > 1)
                            script.pop_front();
                    }
                }
                if (answer.stall) {
                    server.Stall();
                    return;
                }
                response.status = answer.status;
                if (!answer.body.empty())
                    response.set_content(answer.body, "application/json");
            });
        }
        server.Start();
    }

    void Script(const std::string& path, std::vector<Answer> answers) {
        const std::lock_guard lock(mutex_);
        // Replaces what was left of the earlier script; an empty list brings back the default
        // answer. The key is the full route with its leading slash.
        script_[path] = std::deque<Answer>(answers.begin(), answers.end());
    }
    [[nodiscard]] std::vector<std::string> Received(const std::string& path) {
        const std::lock_guard lock(mutex_);
        return received_[path];
    }

    LoopbackServer server;

private:
    std::mutex mutex_;
    std::map<std::string, std::deque<Answer>> script_;
    std::map<std::string, std::vector<std::string>> received_;
};

// The connector's surroundings: a node pointing at the loopback server, the scripted consent and
// identifier services, waits recorded and run at once.
struct VuxoWorld {
    VuxoWorld() {
        // The routes sit at the root of the server, so a request reaches them only if this path is
        // replaced, not extended.
        node->serviceUrl = server.server.Url("/some/path/");
        node->bannerHtmlContainer = server.server.Url("/static/banner.html");
    }

    [[nodiscard]] Velmora::CrossPromo::Vuxo::VuxoEnvironment Environment(bool withConsent = true) {
        Velmora::CrossPromo::Vuxo::VuxoEnvironment environment;
        if (withConsent)
            environment.consent = [this] { return &consent; };
        environment.advertisingId = [this]() -> Velmora::AdvertisingId::IAdvertisingIdService* {
            // Null plays the case of a game with no identifier service; the flag is read at each
            // call.
            return withAdvertisingId ? &advertisingId : nullptr;
        };
        environment.node = [this] { return node; };
        environment.storeApplicationId = [this] { return appId; };
        environment.packageIdentifier = [this] { return appId; };
        environment.deviceRegion = [] { return std::string("DE"); };
        environment.deviceLanguage = [] { return std::string("de"); };
        environment.wait = [this](double seconds, std::function<void()> then) {
            {
                // Released before the continuation runs, because that may wait again or call
                // Waits, and locking this mutex twice on one thread is undefined.
                const std::lock_guard lock(waitMutex);
                waits.push_back(seconds);
            }
            then();
        };
        environment.httpClient = [] { return &Runtime::Net::HttpClient::Shared(); };
        environment.headless = [this] { return headless; };
        // Roomy enough for a slow machine (a sanitizer build); a test of a stalled server shortens it.
        environment.connectTimeout = std::chrono::seconds(5);
        environment.totalTimeout = std::chrono::seconds(5);
        return environment;
    }
    [[nodiscard]] std::vector<double> Waits() {
        const std::lock_guard lock(waitMutex);
        return waits;
    }

    VuxoServer server;
    std::shared_ptr<Velmora::CrossPromo::Vuxo::VuxoConfigNode> node =
        std::make_shared<Velmora::CrossPromo::Vuxo::VuxoConfigNode>();
    Velmora::Privacy::ScriptedConsentService consent;
    FakeAdvertisingIdService advertisingId;
    bool withAdvertisingId = true;
    bool headless = false;
    std::string appId = "com.tarnwick.rovanto";
    std::mutex waitMutex;
    std::vector<double> waits;
};

} // namespace Testing
