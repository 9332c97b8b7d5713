/*
 * Sends WebRequest objects to a local server that echoes method, target and body, and compares
 * both what arrived and what the caller gets back. Most tests go through SendAndWait, which
 * attaches an EventLog, sends, waits for the callback and checks that one outcome event and
 * Executed came before it. The echo handler also stores the last request, which Seen returns for
 * checks on headers. Requests that cannot be sent, that time out or that are aborted take the same
 * path and end in Failed with a message.
 */
#include "core/web/WebRequest.h"

#include "core/web/JsonPayload.h"
#include "core/web/UrlEncodedPayload.h"
#include "tests/core/web/WebTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using Velmora::Utility::ThreadUtility;
using Velmora::Web::JsonPayload;
using Velmora::Web::UrlEncodedPayload;
using Velmora::Web::WebRequest;
using Velmora::Web::WebResponse;

// A record posted as JSON.
struct Score {
    std::int32_t id = 7;
    // One character but two bytes in UTF-8, so a length counted in characters would differ from
    // one counted in bytes.
    std::string name = "r\u00e9";
};

// Built on the first call and kept for the rest of the process, so the returned reference stays
// valid for each payload made from it.
const Velmora::TypeRegistry& ScoreTypes() {
    static const auto types = [] {
        auto registry = std::make_unique<Velmora::TypeRegistry>();
        registry->Record<Score>("Game.Score", "Game").Field("id", &Score::id).Field("name", &Score::name);
        return registry;
    }();
    return *types;
}

void Record(WebRequest& request, Testing::EventLog& log) {
    request.Succeeded.Add([&log] { log.Add("Succeeded"); });
    request.Failed.Add([&log] { log.Add("Failed"); });
    request.Executed.Add([&log] { log.Add("Executed"); });
}

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The handler runs on a server thread while the test reads through Seen, so both
                // sides lock the mutex. The inner block releases it before the answer is put
                // together.
                std::lock_guard lock(mutex);
                seen = req;
            }
            res.set_header("X-Reply", "yes");
            // The parts are joined by single spaces, so a GET without a body ends in a space: "GET
            // /echo ".
            res.set_content(req.method + " " + req.target + " " + req.body, "text/plain");
        };
        auto& routes = server.Routes();
        routes.Get("/echo", handler);
        routes.Post("/echo", handler);
        routes.Put("/echo", handler);
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        server.AddStall("/stall");
        server.Start();
    }

    // Sends and waits for the end; the events must be exactly one outcome and Executed.
    std::shared_ptr<const WebResponse> SendAndWait(WebRequest& request, const std::string& outcome) {
        // Safe to keep as a local only because the function waits for "callback", the last entry,
        // before it returns.
        Testing::EventLog log;
        Record(request, log);
        std::shared_ptr<const WebResponse> called;
        request.Send([&](const WebResponse& response) {
            // Copied so that it can be examined after the callback has returned. It is stored
            // before the log entry is added, so once WaitFor has seen "callback" the test thread
            // can read it.
            called = std::make_shared<WebResponse>(response);
            log.Add("callback");
        });
        EXPECT_TRUE(log.WaitFor("callback"));
        EXPECT_EQ(log.Events(), (std::vector<std::string>{outcome, "Executed", "callback"}));
        EXPECT_TRUE(request.HasResponse());
        EXPECT_EQ(called->cachedText, request.Response()->cachedText);
        return request.Response();
    }

    httplib::Request Seen() {
        std::lock_guard lock(mutex);
        return seen;
    }

    Testing::LoopbackServer server;
    std::mutex mutex;
    httplib::Request seen;
};

TEST_F(WebRequestTest, UrlAloneSendsAGetToTheBareAddress) {
    WebRequest request(server.Url("/echo"));
    EXPECT_EQ(request.Method(), "GET");
    EXPECT_EQ(request.Timeout(), 10000);
    EXPECT_EQ(request.FullUrl(), server.Url("/echo"));
    const auto response = SendAndWait(request, "Succeeded");
    EXPECT_TRUE(response->success);
    EXPECT_EQ(response->code, 200);
    EXPECT_EQ(response->Text(), "GET /echo ");
    EXPECT_TRUE(request.Sent());
    // Header names match without regard to case: the server sent X-Reply. An absent header gives
    // nullopt and not an empty text.
    EXPECT_EQ(request.GetResponseHeader("x-reply"), "yes");
    EXPECT_EQ(request.GetResponseHeader("X-Absent"), std::nullopt);
}

TEST_F(WebRequestTest, UrlEncodedParametersGoIntoTheAddress) {
    UrlEncodedPayload::Parameters parameters;
    parameters.Add("q", "a b");
    parameters.Add("k&y", "1");
    // The payload text begins with a question mark, which has to turn into an ampersand when the
    // address already has a query: "?v=2" is followed by "&q=a%20b". The ampersand inside the name
    // k&y is escaped, or it would split the parameter in two.
    const std::pair<std::string, std::string> cases[] = {
        {"/echo", "/echo?q=a%20b&k%26y=1"},
        {"/echo?v=2", "/echo?v=2&q=a%20b&k%26y=1"},
    };
    for (const auto& [path, target] : cases) {
        SCOPED_TRACE(path);
        WebRequest request(server.Url(path), UrlEncodedPayload::CreateFromDictionary(parameters));
        EXPECT_EQ(request.FullUrl(), server.Url(target));
        EXPECT_EQ(SendAndWait(request, "Succeeded")->Text(), "GET " + target + " ");
        EXPECT_EQ(Seen().get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    }
}

TEST_F(WebRequestTest, AnObjectIsPostedAsItsJsonInUtf8) {
    const auto payload = JsonPayload::CreatePostFromObject(Score{}, ScoreTypes());
    EXPECT_EQ(payload->Payload(), "{\"id\":7,\"name\":\"r\u00e9\"}");
    ASSERT_TRUE(payload->BinaryData().has_value());
    EXPECT_EQ(payload->BinaryData()->size(), payload->Payload().size()); // the UTF-8 bytes, not UTF-16 units
    EXPECT_FALSE(payload->AttachToUri());
    WebRequest request(server.Url("/echo"), payload);
    EXPECT_EQ(request.FullUrl(), server.Url("/echo"));
    EXPECT_EQ(SendAndWait(request, "Succeeded")->Text(), "POST /echo {\"id\":7,\"name\":\"r\u00e9\"}");
    EXPECT_EQ(Seen().get_header_value("Content-Type"), "application/json");
    // The length must be counted in bytes. This text has 20 characters but 21 bytes, and
    // announcing 20 would cut off the closing brace.
    EXPECT_EQ(Seen().get_header_value("Content-Length"), std::to_string(payload->Payload().size()));
}

TEST_F(WebRequestTest, HeadersAuthorizationAndMethodAreSent) {
    WebRequest request(server.Url("/echo"), std::make_shared<JsonPayload>("x"));
    // Replaces the method that the payload would otherwise decide.
    request.SetMethod("PUT");
    request.SetAuthorization("Bearer abc");
    EXPECT_TRUE(request.SetRequestHeader("X-Token", "first"));
    // Setting a header a second time replaces the first value; the server sees only "second".
    EXPECT_TRUE(request.SetRequestHeader("X-Token", "second"));
    EXPECT_TRUE(request.SetRequestHeader("user-agent", "Rovanto/1"));
    // The date goes in without a comma or a zone and arrives in the usual HTTP form with GMT, so
    // the text is parsed and written anew rather than passed on.
    EXPECT_TRUE(request.SetRequestHeader("If-Modified-Since", "Sun Nov  6 08:49:37 1994"));
    // Read as a yes or no setting: "False" reaches the server as Connection: close.
    EXPECT_TRUE(request.SetRequestHeader("Keep-Alive", "False"));
    // A type set by hand wins over the one the JSON payload brings along.
    EXPECT_TRUE(request.SetRequestHeader("Content-Type", "text/csv"));
    EXPECT_EQ(SendAndWait(request, "Succeeded")->Text(), "PUT /echo x");
    const auto seenRequest = Seen();
    EXPECT_EQ(seenRequest.get_header_value("X-Token"), "second");
    EXPECT_EQ(seenRequest.get_header_value("User-Agent"), "Rovanto/1");
    EXPECT_EQ(seenRequest.get_header_value("If-Modified-Since"), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(seenRequest.get_header_value("Connection"), "close");
    EXPECT_EQ(seenRequest.get_header_value("Content-Type"), "text/csv");
    EXPECT_EQ(seenRequest.get_header_value("Authorization"), "Bearer abc");
}

TEST_F(WebRequestTest, HeadersWithLineBreaksAreRefused) {
    WebRequest request(server.Url("/echo"));
    // A line break would end this header and turn the rest of the value into a header of its own;
    // a colon in the name would shift where the value starts. Refused entries are not stored, so
    // the request itself can still be sent.
    EXPECT_FALSE(request.SetRequestHeader("X-A", "1\r\nX-Injected: 2"));
    EXPECT_FALSE(request.SetRequestHeader("X-A", "1\nX-Injected: 2"));
    EXPECT_FALSE(request.SetRequestHeader("X-A: b", "1"));
    EXPECT_TRUE(request.CustomHeaders().Empty());
    SendAndWait(request, "Succeeded");
    EXPECT_FALSE(Seen().has_header("X-Injected"));
}

TEST_F(WebRequestTest, UnusableRequestsFailWithoutBeingSent) {
    struct Case {
        const char* name;
        // Applies one bad setting to a fresh request. Results of the setters are dropped on
        // purpose, because the check is about what Send does afterwards.
        std::function<void(WebRequest&)> spoil;
    };
    const Case cases[] = {
        {"date header",
         [](WebRequest& r) {
             (void)r.SetRequestHeader("Date", "yesterday-ish");
         }},
        {"keep-alive",
         [](WebRequest& r) {
             (void)r.SetRequestHeader("Keep-Alive", "maybe");
         }},
        {"content length",
         [](WebRequest& r) {
             (void)r.SetRequestHeader("Content-Length", "12a");
         }},
        {"authorization",
         [](WebRequest& r) {
             r.SetAuthorization("a\r\nX-Injected: 1");
         }},
        {"method",
         [](WebRequest& r) {
             r.SetMethod("GET /x HTTP/1.1\r\n");
         }},
        {"scheme",
         [](WebRequest& r) {
             r.SetUrl("file:///etc/hostname");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebRequest request(server.Url("/echo"));
        c.spoil(request);
        // Nothing goes over the network, yet the caller gets the full sequence of Failed, Executed
        // and callback, with a response that explains the failure. Code that waits for the
        // callback is therefore not left hanging.
        const auto response = SendAndWait(request, "Failed");
        EXPECT_FALSE(response->success);
        EXPECT_FALSE(response->message.empty());
    }
    // Counts over the whole loop: none of the six requests may reach the server.
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(WebRequestTest, ErrorStatusFailsButKeepsTheAnswer) {
    WebRequest request(server.Url("/missing"));
    // The outcome is Failed, but the status and body sent by the server remain readable, so a
    // caller can still show the server's own explanation.
    const auto response = SendAndWait(request, "Failed");
    EXPECT_FALSE(response->success);
    EXPECT_EQ(response->code, 404);
    EXPECT_EQ(response->Text(), "no such thing");
    EXPECT_EQ(response->message, "The remote server returned an error: (404) Not Found.");
}

TEST_F(WebRequestTest, TimeoutAndAbortFail) {
    {
        WebRequest request(server.Url("/stall"));
        request.SetTimeout(200);
        const auto response = SendAndWait(request, "Failed");
        EXPECT_FALSE(response->success);
        EXPECT_FALSE(response->message.empty());
    }
    {
        WebRequest request(server.Url("/stall"));
        Testing::EventLog log;
        Record(request, log);
        request.Abort(); // before Send: nothing
        // The request that timed out above may already be in this count, so the wait starts from
        // the current value and not from 0. That way the abort comes when this request is the one
        // hanging.
        const int before = server.Stalled();
        request.Send();
        server.WaitForStalled(before);
        request.Abort();
        ASSERT_TRUE(log.WaitFor("Executed"));
        EXPECT_EQ(log.Events(), (std::vector<std::string>{"Failed", "Executed"}));
        EXPECT_EQ(request.Response()->message, "The request was aborted: The request was canceled.");
    }
}

TEST_F(WebRequestTest, ResponseHeaderWaitsForTheAnswer) {
    WebRequest request(server.Url("/echo"));
    // Before Send there is no answer to wait for, so the call returns nullopt at once. After Send
    // the same call blocks until the answer is in, which is why the test needs no wait of its own.
    EXPECT_EQ(request.GetResponseHeader("X-Reply"), std::nullopt);
    request.Send();
    EXPECT_EQ(request.GetResponseHeader("X-Reply"), "yes");
}

TEST_F(WebRequestTest, DispatchRunsEventsAndCallbackOnTheMainThread) {
    ThreadUtility::SetMainThreadId();
    // Affects only requests constructed while it is on, so it goes back to false right after this
    // one and later tests keep the normal behaviour.
    WebRequest::SetDispatchEventsToMainThreadByDefault(true);
    WebRequest request(server.Url("/echo"));
    WebRequest::SetDispatchEventsToMainThreadByDefault(false);
    ASSERT_TRUE(request.DispatchEventsInMainThread());
    Testing::EventLog log;
    Record(request, log);
    request.Send([&](const WebResponse&) { log.Add("callback"); });
    // The response becomes available before the events do: they stay queued because this loop does
    // not pump.
    while (!request.HasResponse())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(log.Events().empty());
    ASSERT_TRUE(log.WaitFor("callback", true));
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"Succeeded", "Executed", "callback"}));
    // Covers the callback passed to Send as well as the events, since all three write to the same
    // log.
    for (const auto& thread : log.Threads())
        EXPECT_EQ(thread, std::this_thread::get_id());
}

} // namespace
