/*
 * Runs downloads against a local HTTP server and checks the events, the status code, the error
 * text and the file left on disk. The fixture's server offers a generated file, three error
 * statuses and a route that stalls. A typical test builds a request, attaches an EventLog through
 * Record, calls StartDownload and waits for "Executed", which closes success and failure alike,
 * before it reads the outcome. With dispatch to the main thread on, the events stay queued until
 * the test pumps them. The last two tests use no server and look only at what the constructors set
 * up.
 */
#include "core/web/FileDownloadRequest.h"

#include "core/files/FileUtility.h"
#include "core/web/FileDownloaderStatusCode.h"
#include "tests/core/web/WebTestSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;
using Velmora::Utility::ThreadUtility;
using Velmora::Web::FileDownloaderStatusCode;
using Velmora::Web::FileDownloadRequest;

// Call this before StartDownload, or early events are missed. The handlers keep a reference to
// log, and the tests declare log after the request, so it is destroyed first. A test must
// therefore see "Executed" before it returns.
void Record(FileDownloadRequest& request, Testing::EventLog& log) {
    request.DownloadProgressChanged.Add([&log] { log.Add("changed"); });
    request.DownloadProgressChangedTo.Add([&log](float value) { log.Add("to " + std::to_string(value)); });
    request.Succeded.Add([&log] { log.Add("Succeded"); });
    request.Failed.Add([&log] { log.Add("Failed"); });
    request.Executed.Add([&log] { log.Add("Executed"); });
}

class FileDownloadRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        payload.resize(200000);
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>('0' + i % 10);
        auto& routes = server.Routes();
        routes.Get("/files/b.png", [this](const httplib::Request&, httplib::Response& res) {
            // Sent in four pieces so that progress is reported on the way.
            res.set_content_provider(payload.size(), "image/png",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // httplib calls this again with a growing offset until
                                         // the announced length is sent: 0, 50000, 100000 and
                                         // 150000 for 200000 bytes. The min keeps the last write
                                         // inside payload if its size stops being a multiple of
                                         // 50000.
                                         sink.write(payload.data() + offset,
                                                    std::min<std::size_t>(50000, payload.size() - offset));
                                         return true;
                                     });
        });
        for (int status : {404, 503, 302}) {
            // status is captured by value because each handler outlives its loop step. The 302
            // answer carries no Location header, so there is no redirect to follow.
            routes.Get("/status/" + std::to_string(status),
                       [status](const httplib::Request&, httplib::Response& res) {
                           res.status = status;
                           res.set_content("error page", "text/plain");
                       });
        }
        server.AddStall("/stall");
        server.Start();
    }

    Testing::LoopbackServer server;
    Testing::TempDir folder;
    std::string payload;
};

TEST_F(FileDownloadRequestTest, SuccessReportsProgressThenSuccededThenExecuted) {
    FileDownloadRequest request(server.Url("/files/b.png"), (folder / "cache" / "b.png").string());
    Testing::EventLog log;
    Record(request, log);
    request.StartDownload();
    ASSERT_TRUE(log.WaitFor("Executed"));

    const auto events = log.Events();
    // One progress pair plus the two closing events make four. Stopping here on fewer keeps the
    // end() - 2 below within the vector.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[events.size() - 2], "Succeded");
    EXPECT_EQ(events.back(), "Executed");
    // Each progress report is a pair, in rising order, ending at the whole file.
    std::vector<std::string> progress(events.begin(), events.end() - 2);
    ASSERT_EQ(progress.size() % 2, 0u);
    for (std::size_t i = 0; i < progress.size(); i += 2)
        EXPECT_EQ(progress[i], "changed");
    // std::to_string writes six decimals, so both sides read "to 1.000000".
    EXPECT_EQ(progress.back(), "to " + std::to_string(1.0f));
    EXPECT_GT(progress.size(), 2u) << "progress reported only once";

    EXPECT_TRUE(request.Completed());
    EXPECT_EQ(request.StatusCode(), FileDownloaderStatusCode::Success);
    EXPECT_EQ(request.Error(), "");
    EXPECT_FLOAT_EQ(request.DownloadProgress(), 1.0f);
    // The test never creates the cache folder, so the download has to create it before writing.
    EXPECT_EQ(Testing::ReadFile(folder / "cache" / "b.png"), payload);
}

TEST_F(FileDownloadRequestTest, HttpFailuresAreMappedAndKeepTheOldFile) {
    // status is the request's own code and not the HTTP one: 404 and 302 both become 400, and 503
    // becomes 500. The HTTP number survives only in the error text.
    struct Case {
        std::string path;
        std::int32_t status;
        std::string error;
    };
    const Case cases[] = {
        {"/status/404", 400, "The remote server returned an error: (404) Not Found."},
        {"/status/503", 500, "The remote server returned an error: (503) Service Unavailable."},
        {"/status/302", 400, "The remote server returned an error: (302) Found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto target = folder / "kept.bin";
        Testing::WriteFile(target, "good copy");
        FileDownloadRequest request(server.Url(c.path), target.string());
        // Without this the existing file would end the request before it reached the server, and
        // the HTTP error would not be tested.
        request.SetOverwriteIfExists(true);
        Testing::EventLog log;
        Record(request, log);
        request.StartDownload();
        ASSERT_TRUE(log.WaitFor("Executed"));
        EXPECT_EQ(log.Events(), (std::vector<std::string>{"Failed", "Executed"}));
        EXPECT_EQ(request.StatusCode(), c.status);
        EXPECT_EQ(request.Error(), c.error);
        EXPECT_EQ(Testing::ReadFile(target), "good copy");
    }
    // kept.bin is the single entry allowed, so a failed download must not leave a partial or
    // temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(FileDownloadRequestTest, UnreachableServerIsABadRequest) {
    int closedPort = 0;
    {
        // Starting a server and destroying it at the end of the block gives a port that was valid
        // a moment ago and now has no listener.
        Testing::LoopbackServer closed;
        closed.Start();
        closedPort = closed.Port();
    }
    FileDownloadRequest request("http://127.0.0.1:" + std::to_string(closedPort) + "/x",
                                (folder / "x").string());
    Testing::EventLog log;
    Record(request, log);
    request.StartDownload();
    ASSERT_TRUE(log.WaitFor("Executed"));
    EXPECT_EQ(request.StatusCode(), FileDownloaderStatusCode::BadWebRequest);
    // Checked only for being present, as the wording of a connection error can differ between
    // systems.
    EXPECT_FALSE(request.Error().empty());
}

TEST_F(FileDownloadRequestTest, StalledServerTimesOutOnce) {
    FileDownloadRequest request(server.Url("/stall"), (folder / "slow.bin").string(), 300);
    Testing::EventLog log;
    Record(request, log);
    request.StartDownload();
    ASSERT_TRUE(log.WaitFor("Executed"));
    request.CancelDownload(); // after the end: nothing more
    // Leaves time for a stray second Failed or Executed to arrive before the exact comparison
    // below.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"Failed", "Executed"}));
    EXPECT_EQ(request.StatusCode(), FileDownloaderStatusCode::Timeout);
    EXPECT_EQ(request.Error(), "Request timed out.");
    EXPECT_FALSE(std::filesystem::exists(folder / "slow.bin"));
}

TEST_F(FileDownloadRequestTest, CancelEndsTheDownload) {
    FileDownloadRequest request(server.Url("/stall"), (folder / "never.bin").string());
    Testing::EventLog log;
    Record(request, log);
    request.CancelDownload(); // before the start: nothing
    request.StartDownload();
    // Waits until the request hangs at the server, so the cancel hits a running download and not
    // one that is still starting.
    server.WaitForStalled(0);
    request.CancelDownload();
    ASSERT_TRUE(log.WaitFor("Executed"));
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"Failed", "Executed"}));
    EXPECT_EQ(request.StatusCode(), FileDownloaderStatusCode::WebRequestCanceled);
    EXPECT_EQ(request.Error(), "Request has been cancelled.");
}

TEST_F(FileDownloadRequestTest, ExistingFileWithoutOverwriteFailsAtOnce) {
    const auto target = folder / "b.png";
    Testing::WriteFile(target, "mine");
    FileDownloadRequest request(server.Url("/files/b.png"), target.string());
    Testing::EventLog log;
    Record(request, log);
    request.StartDownload();
    // There is no wait: the existing file is noticed inside StartDownload, and both events are
    // logged by the time it returns. The server therefore sees no request.
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"Failed", "Executed"}));
    EXPECT_EQ(request.StatusCode(), FileDownloaderStatusCode::FileAlreadyExist);
    EXPECT_EQ(request.Error(),
              "Destination target file (" + target.string() +
                  ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.");
    EXPECT_EQ(Testing::ReadFile(target), "mine");
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(FileDownloadRequestTest, OverwriteReplacesTheFile) {
    const auto target = folder / "b.png";
    Testing::WriteFile(target, "old");
    FileDownloadRequest request(server.Url("/files/b.png"), target.string());
    request.SetOverwriteIfExists(true);
    Testing::EventLog log;
    Record(request, log);
    request.StartDownload();
    ASSERT_TRUE(log.WaitFor("Executed"));
    EXPECT_EQ(request.StatusCode(), FileDownloaderStatusCode::Success);
    EXPECT_EQ(Testing::ReadFile(target), payload);
}

TEST_F(FileDownloadRequestTest, DispatchRunsEveryEventOnTheMainThreadInOrder) {
    ThreadUtility::SetMainThreadId();
    // The constructor reads this default, so it is on only while one request is built. It is
    // static, and leaving it on would make requests in later tests queue their events. The two
    // checks below show that the first request keeps its setting while a newer one gets false.
    FileDownloadRequest::SetDispatchEventsToMainThreadByDefault(true);
    FileDownloadRequest request(server.Url("/files/b.png"), (folder / "b.png").string());
    FileDownloadRequest::SetDispatchEventsToMainThreadByDefault(false);
    EXPECT_TRUE(request.DispatchEventsInMainThread());
    EXPECT_FALSE(FileDownloadRequest(server.Url("/x"), "x").DispatchEventsInMainThread());

    Testing::EventLog log;
    Record(request, log);
    request.StartDownload();
    // Polls without pumping. Completed turns true as soon as the result is known, while the events
    // still wait in the main thread's queue.
    while (!request.Completed())
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(log.Events().empty()) << "raised before the main thread pumped";
    // The wait itself has to run the queued callbacks here, since nothing else on this thread
    // pumps them.
    ASSERT_TRUE(log.WaitFor("Executed", true));

    const auto events = log.Events();
    EXPECT_EQ(events[events.size() - 2], "Succeded");
    for (const auto& thread : log.Threads())
        EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST(FileDownloadRequestSetupTest, TimeoutAboveZeroReplacesTheDefault) {
    // Each pair is the timeout given and the timeout expected. 0 and -5 fall back to 60000, while
    // 1 is already taken as it stands.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 60000}, {-5, 60000}, {1, 1}, {2500, 2500}};
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(FileDownloadRequest("http://127.0.0.1/", "x", given).Timeout(), expected) << given;
    const FileDownloadRequest request("http://127.0.0.1/a", "/tmp/a");
    EXPECT_EQ(request.FileUrl(), "http://127.0.0.1/a");
    EXPECT_EQ(request.DestinationPath(), "/tmp/a");
    EXPECT_FALSE(request.Completed());
    // A 2xx answer is mapped to 0 as well, so the status says something about the download only
    // once Completed is true.
    EXPECT_EQ(request.StatusCode(), 0);
    EXPECT_FALSE(request.OverwriteIfExists());
}

TEST(FileDownloadRequestSetupTest, TargetFolderResolvesTheDestination) {
    using Velmora::Utility::FileUtility;
    using Velmora::Utility::TargetDirectory;
    // The inner braces pick the constructor. With a URL and a folder, the file name is what
    // follows the last slash, query included: "b.png?v=2". With a path in between, that path is
    // resolved against the folder instead, and an absolute one under Global stays unchanged. A
    // trailing number is the timeout.
    const struct {
        FileDownloadRequest request;
        std::string expected;
    } cases[] = {
        {{"http://h/a/b.png", TargetDirectory::Cache},
         FileUtility::GetGlobalPathToFile("b.png", TargetDirectory::Cache)},
        {{"http://h/a/b.png?v=2", TargetDirectory::PersistentDataPath, 5},
         FileUtility::GetGlobalPathToFile("b.png?v=2", TargetDirectory::PersistentDataPath)},
        {{"http://h/a/b.png", "x/c.png", TargetDirectory::PersistentDataPath},
         FileUtility::GetGlobalPathToFile("x/c.png", TargetDirectory::PersistentDataPath)},
        {{"http://h/a/b.png", "/abs/c.png", TargetDirectory::Global, 7}, "/abs/c.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.request.DestinationPath(), c.expected);
        EXPECT_EQ(c.request.FileUrl().substr(0, 9), "http://h/");
    }
    // These checks address the table by position, so add new rows at its end.
    EXPECT_EQ(cases[1].request.Timeout(), 5);
    EXPECT_EQ(cases[2].request.Timeout(), FileDownloadRequest::DefaultTimeout);
    EXPECT_EQ(cases[3].request.Timeout(), 7);
}

} // namespace
