/*
 * Runs the HTTP client against a real server on the loopback interface. The fixture registers one
 * route per behaviour, such as a plain answer, an error, a stall or a dropped connection, and
 * starts the server before each test body. Send and Download both return a transfer at once; Wait
 * blocks until it has ended and gives its result. Downloads go to a temporary folder, whose
 * listing shows whether a side file was left over. Where it matters that a transfer ends exactly
 * once, an Outcome counts the calls of its done callback.
 */
#include "runtime/net/HttpClient.h"

#include "runtime/net/HttpHeaderParser.h"
#include "tests/support/FileText.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;
using Runtime::Net::HttpClient;
using Runtime::Net::HttpRequest;
using Runtime::Net::TransferResult;
using Runtime::Net::TransferStatus;

// Directory iteration has no fixed order, so the names are sorted to make lists comparable. Only
// names directly in the folder are returned, without their path.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

HttpRequest Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    request.connectTimeout = 2s;
    return request;
}

// Records how a transfer ended and how often, so a second outcome shows up as a failure.
struct Outcome {
    std::atomic<int> count{0};
    TransferResult result;
    // The callback keeps a pointer to this Outcome, which must therefore stay in place until the
    // transfer has ended. The result is stored before the count goes up, so whoever sees the new
    // count also finds the result.
    Runtime::Net::TransferCallbacks Callbacks() {
        return {{}, [this](const TransferResult& r) {
                    result = r;
                    ++count;
                }};
    }
};

class HttpClientTest : public ::testing::Test {
protected:
    // Routes are added before Start, so no request can meet a half-filled table. The payload may
    // be filled after it, because requests come only from the test bodies.
    void SetUp() override {
        auto& routes = server.Routes();
        routes.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Answer", "42");
            res.set_content("plain body", "text/plain");
        });
        routes.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.get_header_value("Content-Type") + " " +
                                req.get_header_value("X-Custom") + " " + req.body,
                            "text/plain");
        });
        routes.Get("/file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(payload, "application/octet-stream");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        server.AddStall("/stall");
        routes.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            // Announces 1000 bytes, sends 10 and drops the connection.
            res.set_content_provider(1000, "application/octet-stream",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write("0123456789", 10);
                                         // Returning false makes the server give up the answer, so
                                         // the client sees 10 of the 1000 bytes it was promised.
                                         return false;
                                     });
        });
        routes.Get("/gzip", [](const httplib::Request& req, httplib::Response& res) {
            static const unsigned char bytes[] = {
                0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb, 0x48, 0xcd, 0xc9, 0xc9,
                0xd7, 0x51, 0x48, 0xce, 0xcf, 0x2d, 0x28, 0x4a, 0x2d, 0x2e, 0x4e, 0x4d, 0x51, 0x28, 0xcf,
                0x2f, 0xca, 0x49, 0x01, 0x00, 0x08, 0x9e, 0x34, 0x35, 0x17, 0x00, 0x00, 0x00};
            // The request's Accept-Encoding is sent back in a header, which lets the test see what
            // the client offered.
            res.set_header("X-Accepted", req.get_header_value("Accept-Encoding"));
            res.set_header("Content-Encoding", "gzip");
            res.set_content(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes), "text/plain");
        });
        server.Start();
        payload.resize(300000);
        // The letters repeat every 26 bytes, so a lost or swapped piece changes the content and
        // not just the length. The last byte, index 299999, is 'l', as 299999 % 26 is 11.
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>('a' + i % 26);
    }

    // Declared first, so it goes last: the client closes its kept-alive connections before the
    // server waits for them.
    Testing::LoopbackServer server;
    HttpClient client;
    Testing::TempDir folder;
    std::string payload;
};

TEST_F(HttpClientTest, SendKeepsStatusHeadersAndBody) {
    Outcome outcome;
    const auto result = client.Send(Get(server.Url("/text")), outcome.Callbacks())->Wait();
    EXPECT_EQ(result.status, TransferStatus::Completed);
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.reason, "OK");
    EXPECT_EQ(result.body, "plain body");
    // The server sets "X-Answer", so this lookup also shows that header names are matched without
    // regard to case.
    EXPECT_EQ(Runtime::Net::FindHeader(result.headers, "x-answer"), "42");
    EXPECT_EQ(outcome.count, 1);
}

TEST_F(HttpClientTest, SendDeliversMethodHeadersAndBody) {
    auto request = Get(server.Url("/echo"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}, {"X-Custom", "yes"}};
    request.body = R"({"a":1})";
    const auto result = client.Send(request, {})->Wait();
    EXPECT_EQ(result.body, R"(POST application/json yes {"a":1})");
}

TEST_F(HttpClientTest, ErrorAnswerOfARequestKeepsItsBody) {
    const auto result = client.Send(Get(server.Url("/missing")), {})->Wait();
    // Completed means that a whole answer arrived, whatever its status; callers have to look at
    // httpStatus to notice a 404.
    EXPECT_EQ(result.status, TransferStatus::Completed);
    EXPECT_EQ(result.httpStatus, 404);
    EXPECT_EQ(result.body, "no such thing");
}

TEST_F(HttpClientTest, DecompressesGzipWhenAsked) {
    auto request = Get(server.Url("/gzip"));
    // With this set the client offers gzip and deflate by itself and hands over the unpacked body.
    request.decompress = true;
    const auto result = client.Send(request, {})->Wait();
    EXPECT_EQ(result.body, "hello, compressed world");
    EXPECT_EQ(Runtime::Net::FindHeader(result.headers, "X-Accepted"), "gzip, deflate");
}

TEST_F(HttpClientTest, DownloadWritesTheFileAndReportsProgress) {
    const auto target = folder / "file.bin";
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    Outcome outcome;
    auto callbacks = outcome.Callbacks();
    // The callback writes to a local vector, so the vector is read only after Wait has returned.
    callbacks.progress = [&](std::int64_t received, std::int64_t total) {
        progress.emplace_back(received, total);
    };
    const auto result = client.Download(Get(server.Url("/file")), target, callbacks)->Wait();

    EXPECT_EQ(result.status, TransferStatus::Completed);
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(Testing::ReadFile(target), payload);
    // Only the target may remain; a side file used during the transfer would show up in this list.
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::filesystem::path>{"file.bin"});
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::pair<std::int64_t, std::int64_t>(300000, 300000)));
    // Pairs are ordered by their first number, so sorted means that the received count never goes
    // back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(outcome.count, 1);
}

// A refresh that fails in any way leaves the copy from before untouched and no side file behind.
TEST_F(HttpClientTest, FailedRefreshKeepsTheOldFile) {
    struct Case {
        const char* path;
        TransferStatus status;
        int httpStatus;
    };
    // Neither field is enough to judge a download. The 404 is a completed transfer with a bad
    // status, while the cut one has status 200 but lost its connection. In both cases the old file
    // must survive.
    for (const auto& c : {Case{"/missing", TransferStatus::Completed, 404},
                          Case{"/cut", TransferStatus::ConnectionFailed, 200}}) {
        SCOPED_TRACE(c.path);
        const auto target = folder / "kept.bin";
        Testing::WriteFile(target, "good copy");
        const auto result = client.Download(Get(server.Url(c.path)), target, {})->Wait();
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.httpStatus, c.httpStatus);
        EXPECT_EQ(Testing::ReadFile(target), "good copy");
        EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::filesystem::path>{"kept.bin"});
    }
}

TEST_F(HttpClientTest, StalledServerTimesOutOnceWithoutHoldingUpOthers) {
    auto stalledRequest = Get(server.Url("/stall"));
    // Kept short so that the test ends soon, yet long enough for the three quick requests below to
    // finish first.
    stalledRequest.inactivityTimeout = 300ms;
    Outcome stalledOutcome;
    auto stalledTransfer =
        client.Download(stalledRequest, folder / "stalled.bin", stalledOutcome.Callbacks());

    // While that one waits for its first byte, others come and go.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.Send(Get(server.Url("/text")), {})->Wait().body, "plain body");
    // This holds only while the three requests together take less than the 300 ms limit.
    EXPECT_FALSE(stalledTransfer->Done());

    const auto result = stalledTransfer->Wait();
    EXPECT_EQ(result.status, TransferStatus::TimedOut);
    stalledTransfer->Cancel(); // too late: changes nothing
    EXPECT_EQ(client.Send(Get(server.Url("/text")), {})->Wait().httpStatus, 200);
    // Neither the late Cancel nor the later request may bring a second callback.
    EXPECT_EQ(stalledOutcome.count, 1);
    EXPECT_EQ(stalledOutcome.result.status, TransferStatus::TimedOut);
    EXPECT_FALSE(std::filesystem::exists(folder / "stalled.bin"));
}

TEST_F(HttpClientTest, CancelEndsATransferOnce) {
    Outcome outcome;
    auto transfer = client.Download(Get(server.Url("/stall")), folder / "never.bin", outcome.Callbacks());
    // Waits until the request has reached the server, so that Cancel meets a running transfer and
    // not one that has yet to start.
    server.WaitForStalled(0);
    transfer->Cancel();
    transfer->Cancel();
    EXPECT_EQ(transfer->Wait().status, TransferStatus::Cancelled);
    EXPECT_EQ(outcome.count, 1);
    EXPECT_TRUE(FilesIn(folder.Path()).empty());
}

TEST_F(HttpClientTest, RefusedRequestsSendNothing) {
    struct Case {
        const char* name;
        HttpRequest request;
    };
    auto withHeader = [&](std::string name, std::string value) {
        auto request = Get(server.Url("/text"));
        request.headers.push_back({std::move(name), std::move(value)});
        return request;
    };
    auto withMethod = [&](std::string method) {
        auto request = Get(server.Url("/text"));
        request.method = std::move(method);
        return request;
    };
    // A line break inside a value would end the header early and turn the rest into a header or
    // request of its own. Names with a colon, empty names and a method with a space would also
    // change how the request is read. The last two cases use schemes other than HTTP.
    const Case cases[] = {
        {"line feed in a value", withHeader("X-A", "1\r\nX-Injected: 2")},
        {"bare line feed", withHeader("X-A", "1\nGET / HTTP/1.1")},
        {"colon in a name", withHeader("X:A", "1")},
        {"empty name", withHeader("", "1")},
        {"method with a space", withMethod("GET /other")},
        {"local file", Get("file:///etc/hostname")},
        {"other protocol", Get("ftp://127.0.0.1/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = client.Send(c.request, {})->Wait();
        EXPECT_EQ(result.status, TransferStatus::InvalidRequest);
        EXPECT_FALSE(result.error.empty());
    }
    // The refusal comes before any traffic: even the cases with a valid server address never
    // reached it.
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(HttpClientTest, UnreachableServerFailsWithoutStatus) {
    int closedPort = 0;
    {
        // Starting and stopping a server yields a port number that was just free, where nothing
        // listens any more.
        Testing::LoopbackServer closed;
        closed.Start();
        closedPort = closed.Port();
    }
    const auto result = client.Send(Get("http://127.0.0.1:" + std::to_string(closedPort) + "/"), {})->Wait();
    EXPECT_EQ(result.status, TransferStatus::ConnectionFailed);
    EXPECT_EQ(result.httpStatus, 0);
}

TEST_F(HttpClientTest, DownloadIntoAMissingFolderFailsToWrite) {
    const auto result =
        client.Download(Get(server.Url("/file")), folder / "no" / "such" / "f.bin", {})->Wait();
    EXPECT_EQ(result.status, TransferStatus::WriteFailed);
    // The missing folder is noticed before the request goes out, so the server is not bothered for
    // data that has no place to go.
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWhatRuns) {
    Outcome outcome;
    // Sharing ownership keeps the transfer usable after the client is gone. The outcome is
    // declared outside the block too, as its callback runs while the client is being destroyed.
    std::shared_ptr<Runtime::Net::Transfer> transfer;
    {
        HttpClient local;
        transfer = local.Download(Get(server.Url("/stall")), folder / "x.bin", outcome.Callbacks());
    }
    // No Wait is needed: the destructor returns only after the transfer has ended and its callback
    // has run.
    EXPECT_TRUE(transfer->Done());
    EXPECT_EQ(outcome.count, 1);
    EXPECT_EQ(outcome.result.status, TransferStatus::Cancelled);
}

} // namespace
