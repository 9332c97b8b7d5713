/*
 * Runs the assets service against a local HTTP server and checks downloads, the cache, texture
 * decoding, bundles, cancelling and shut-down. The fixture starts the server, builds a
 * configuration document around its URL and then initialises the host service before the assets
 * service; tear-down goes the other way. Downloads end through callbacks that `PumpUntil`
 * delivers, so a check made without pumping proves that something happened inside the call, and an
 * unchanged server request count proves the cache was used. Two tests at the end need no fixture:
 * one reaches the service through `Core`, the other checks status codes.
 */
#include "assets/AssetsService.h"

#include "assets/AssetsRequestStatusCode.h"
#include "assets/AssetsUtility.h"
#include "core/Core.h"
#include "core/diagnostics/CoreException.h"
#include "core/host/BehaviourHostService.h"
#include "runtime/bundle/ResourceBundle.h"
#include "runtime/image/Image.h"
#include "runtime/testing/TestHost.h"
#include "tests/assets/AssetsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>

namespace Velmora::Assets {
namespace {

// A picture 2 wide and 3 high with one marked value in its last pixel, so that the texture test
// can tell a true decode from a blank or wrongly sized one. It goes through a file because
// `WritePng` writes to a path.
std::string PngBytes() {
    Testing::TempDir dir;
    Runtime::Image image(2, 3);
    image.At(1, 2)[0] = 200;
    EXPECT_TRUE(Runtime::WritePng(image, dir / "p.png"));
    return Testing::ReadFile(dir / "p.png");
}

class AssetsServiceTest : public ::testing::Test {
protected:
    AssetsServiceTest() {
        png = PngBytes();
        auto& routes = server.Routes();
        // Body and type are captured by value, because the handler runs long after this
        // constructor's locals are gone.
        const auto serve = [&routes](const std::string& path, std::string body, std::string type) {
            routes.Get(path, [body, type](const httplib::Request&, httplib::Response& res) {
                res.set_content(body, type);
            });
        };
        // The one route whose answer a test can change. The handler runs on a server thread, hence
        // the lock, and an empty `answerBody` stands for the PNG.
        routes.Get("/img/a", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(answerMutex);
            res.status = answerStatus;
            res.set_content(answerBody.empty() ? png : answerBody, answerType);
        });
        serve("/img/charset", png, "image/png; charset=utf-8");
        serve("/img/photo", png, "image/jpeg");
        serve("/img/upper", png, "IMAGE/PNG");
        serve("/img/corrupt.png", "not a picture at all", "image/png");
        serve("/video/v.mp4", "mp4 bytes", "video/mp4");
        serve("/bundles/cars.bundle",
              Testing::ReadFile(std::filesystem::path(ROVANTO_FIXTURES_DIR) / "assets/cars.bundle"),
              "application/octet-stream");
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no", "text/plain");
        });
        server.AddStall("/stall");
        server.Start();
        // The document contains the server's URL, so it is built after `Start()`, and it has to be
        // in place before the service initialises.
        world = std::make_unique<Testing::AssetsWorld>(Document());
        assetsService.SetBehaviourHost(&hostService);
        hostService.Initialize();
        service.Initialize();
    }
    ~AssetsServiceTest() override {
        // The shut-down test has already deinitialised the service.
        if (service.IsInitialized())
            service.Deinitialize();
        hostService.Deinitialize();
        // `UnloadAll` is static: bundles left in memory could make a later test's load of the same
        // file fail.
        Runtime::ResourceBundle::UnloadAll();
    }

    std::string Document() const {
        // `logo` needs version 2. `cars` has a single variant, `hd`, and no default, so a plain
        // request for `cars` finds it after `hd` has been added as a default variant. Paths appear
        // with and without a leading slash. The time-out of 400 is what ends a request to `/stall`
        // that nobody cancels.
        return R"({"CoreAssets": {"timeout": 400, "serverConfig": {"url": ")" + server.Url("") + R"("},
            "resources": [
                {"identifier": "logo", "defaultVariant": {"serverRelativePath": "/img/a", "requiredVersion": 2}},
                {"identifier": "slow", "defaultVariant": {"serverRelativePath": "/stall"}},
                {"identifier": "cars", "variants": [
                    {"identifier": "hd", "resourceName": "cars.bundle", "serverRelativePath": "bundles/cars.bundle"}]}
            ]}})";
    }

    // Counters rather than flags, so that a doubled report shows. `request` stays null when the
    // URL is refused before a request exists.
    struct Outcome {
        int succeeded = 0;
        int failed = 0;
        std::shared_ptr<IAssetFileDownloadRequest> request;
        std::vector<float> progress;
    };
    // Starts a temporary download and waits for its end.
    Outcome DownloadTemporary(const std::string& url, std::uint32_t version) {
        Outcome outcome;
        service.DownloadTemporaryResource(
            url, version, [&](float value) { outcome.progress.push_back(value); },
            [&](const auto& request) { ++outcome.succeeded, outcome.request = request; },
            [&](const auto& request) { ++outcome.failed, outcome.request = request; });
        EXPECT_TRUE(Testing::PumpUntil([&] { return outcome.succeeded + outcome.failed > 0; }));
        return outcome;
    }

    // What "/img/a" answers.
    void Answer(int status, std::string body, std::string type) {
        // The three values change under one lock, so an answer cannot mix an old status with a new
        // body.
        std::lock_guard lock(answerMutex);
        answerStatus = status;
        answerBody = std::move(body);
        answerType = std::move(type);
    }

    std::string png;
    std::mutex answerMutex;
    int answerStatus = 200;
    std::string answerBody;
    std::string answerType = "image/png";
    // Declared after the values its handlers read, so it is destroyed before them.
    Testing::LoopbackServer server;
    std::unique_ptr<Testing::AssetsWorld> world;
    Runtime::TestHost host;
    Engine::BehaviourHostService hostService;
    AssetsService assetsService;
    // Callers hold the facade: every operation below is reached without a cast.
    IAssetsService& service = assetsService;
};

TEST_F(AssetsServiceTest, ContentTypesGiveTheExtensionAndTheSideFileStaysAtTheBasePath) {
    struct Case {
        const char* path;
        const char* extension;
    };
    // The content type is matched exactly: a charset suffix or upper case gives no extension, and
    // the file lies at the base path itself. `/img/photo` sends PNG bytes as `image/jpeg` and gets
    // `.jpg`, so the bytes are not consulted.
    const Case cases[] = {{"/img/a", ".png"},
                          {"/img/charset", ""},
                          {"/img/photo", ".jpg"},
                          {"/img/upper", ""},
                          {"/video/v.mp4", ".mp4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string url = server.Url(c.path);
        const Outcome outcome = DownloadTemporary(url, 1);
        ASSERT_EQ(outcome.succeeded, 1);
        const std::string base = AssetsUtility::GetTemporaryBasePathForUrl(url);
        EXPECT_EQ(outcome.request->DownloadedFileLocation(), base + c.extension);
        EXPECT_EQ(outcome.request->DestinationPath(), (*world / (base + c.extension)).string());
        EXPECT_TRUE(world->Exists(base + c.extension));
        EXPECT_TRUE(world->Exists(base + ".meta"));
        EXPECT_EQ(outcome.request->StatusCode(), AssetsRequestStatusCode::Success);
        EXPECT_EQ(service.GetCachedTemporaryResourcePath(url), (*world / (base + c.extension)).string());
    }
}

TEST_F(AssetsServiceTest, FailuresAreMappedAndKeepAGoodCopy) {
    Testing::LogCapture log;
    Outcome empty;
    // An empty URL fails inside the call with a null request, and progress is still reported as 1.
    // Failure callbacks therefore have to accept null.
    service.DownloadTemporaryResource(
        "", 1, [&](float value) { empty.progress.push_back(value); }, {},
        [&](const auto& request) { ++empty.failed, empty.request = request; });
    EXPECT_EQ(empty.failed, 1);
    EXPECT_EQ(empty.request, nullptr);
    EXPECT_EQ(empty.progress, std::vector<float>{1.0f});
    EXPECT_TRUE(log.Contains("Invalid url ``."));

    const Outcome missing = DownloadTemporary(server.Url("/missing"), 1);
    ASSERT_EQ(missing.failed, 1);
    EXPECT_EQ(missing.request->StatusCode(), AssetsRequestStatusCode::BadWebRequest);
    EXPECT_FALSE(missing.request->IsSuccessful());

    const Outcome stalled = DownloadTemporary(server.Url("/stall"), 1);
    ASSERT_EQ(stalled.failed, 1);
    EXPECT_EQ(stalled.request->StatusCode(), AssetsRequestStatusCode::UnknownError); // the time-out

    // A cached copy that a newer version fails to replace stays as it was.
    const std::string url = server.Url("/img/a");
    ASSERT_EQ(DownloadTemporary(url, 1).succeeded, 1);
    const std::string base = AssetsUtility::GetTemporaryBasePathForUrl(url);
    // The empty body makes the route send the PNG again, so the refused answer carries a body that
    // could have replaced the copy.
    Answer(500, "", "text/plain");
    EXPECT_EQ(DownloadTemporary(url, 2).failed, 1);
    EXPECT_EQ(Testing::ReadFile(*world / (base + ".png")), png);
    EXPECT_TRUE(service.IsTemporaryResourceUpToDate(url, 1));
}

TEST_F(AssetsServiceTest, CachedVersionsAreServedInsideTheCallAndNewerOnesDownloaded) {
    const std::string url = server.Url("/img/a");
    ASSERT_EQ(DownloadTemporary(url, 2).succeeded, 1);
    const int requests = server.Requests();

    Testing::LogCapture log;
    Outcome cached;
    // Version 2 is cached and 1 is asked for, so the copy is good enough. No pumping follows: the
    // success callback must have run already.
    service.DownloadTemporaryResource(
        url, 1, {}, [&](const auto& request) { ++cached.succeeded, cached.request = request; }, {});
    EXPECT_EQ(cached.succeeded, 1) << "not served inside the call";
    EXPECT_EQ(server.Requests(), requests);
    EXPECT_TRUE(cached.request->IsSuccessful());
    // Nothing was downloaded, so there is no downloaded location; the cached path has to be asked
    // from the service.
    EXPECT_TRUE(cached.request->DownloadedFileLocation().empty());
    EXPECT_TRUE(log.Contains("version is higher than required"));

    // A newer version replaces the copy; the old file and side file do not linger.
    Answer(200, "video", "video/mp4");
    // Version 3 is above the cached 2, so a download is due. The new content type moves the file
    // from `.png` to `.mp4`; it does not overwrite the old one, which has to be removed
    // separately.
    EXPECT_FALSE(service.IsTemporaryResourceUpToDate(url, 3));
    const Outcome newer = DownloadTemporary(url, 3);
    ASSERT_EQ(newer.succeeded, 1);
    EXPECT_EQ(server.Requests(), requests + 1);
    const std::string base = AssetsUtility::GetTemporaryBasePathForUrl(url);
    EXPECT_FALSE(world->Exists(base + ".png"));
    EXPECT_TRUE(world->Exists(base + ".mp4"));
    EXPECT_TRUE(service.IsTemporaryResourceUpToDate(url, 3));

    service.DeleteTemporaryResource(url);
    EXPECT_FALSE(world->Exists(base + ".mp4"));
    EXPECT_FALSE(world->Exists(base + ".meta"));
    EXPECT_FALSE(service.GetCachedTemporaryResourcePath(url).has_value());
}

TEST_F(AssetsServiceTest, TexturesDecodeOrFail) {
    int finished = 0;
    int progressed = 0;
    auto good = service.LoadTemporaryTexture(
        server.Url("/img/a"), 1, [&](ITextureRequest&) { ++finished; },
        [&](ITextureRequest&) { ++progressed; });
    ASSERT_TRUE(Testing::PumpUntil([&] { return good->IsDone(); }));
    EXPECT_TRUE(good->IsSuccessful());
    ASSERT_TRUE(good->LoadedTexture());
    EXPECT_EQ(good->LoadedTexture()->width, 2);
    EXPECT_EQ(good->LoadedTexture()->At(1, 2)[0], 200);

    EXPECT_GT(progressed, 0);
    // The download itself works here and the decoding fails, which is why the status is
    // `ResourceLoadFailed` and not a web error. The finish callback runs for failures too, making
    // `finished` 2.
    auto corrupt = service.LoadTemporaryTexture(server.Url("/img/corrupt.png"), 1,
                                                [&](ITextureRequest&) { ++finished; }, {});
    ASSERT_TRUE(Testing::PumpUntil([&] { return corrupt->IsDone(); }));
    EXPECT_FALSE(corrupt->IsSuccessful());
    EXPECT_EQ(corrupt->StatusCode(), AssetsRequestStatusCode::ResourceLoadFailed);
    EXPECT_EQ(corrupt->Error(), "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
    EXPECT_FALSE(corrupt->LoadedTexture());
    EXPECT_EQ(finished, 2);

    // A configured resource lands at its cache path plus the extension and is found there again.
    auto first = service.LoadTexture("logo");
    // The second load does not join the first: it ends inside the call as refused, while the first
    // runs on.
    auto second = service.LoadTexture("logo");
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(second->StatusCode(), AssetsRequestStatusCode::AlreadyDownloading);
    ASSERT_TRUE(Testing::PumpUntil([&] { return first->IsDone(); }));
    EXPECT_TRUE(first->IsSuccessful());
    EXPECT_TRUE(world->Exists("ResourceBundles/logo.png"));
    EXPECT_TRUE(service.IsResourceUpToDate("logo"));
    EXPECT_FALSE(service.IsDownloadingResource("logo"));
    EXPECT_EQ(service.GetCachedResourcePath("logo"), (*world / "ResourceBundles/logo.png").string());
    const int requests = server.Requests();
    auto again = service.LoadTexture("logo");
    EXPECT_TRUE(again->IsSuccessful()) << "not loaded from the cache inside the call";
    EXPECT_EQ(server.Requests(), requests);
}

TEST_F(AssetsServiceTest, CancelEndsTheRequestOnceAndASecondDownloadIsRefused) {
    int finished = 0;
    auto request = service.LoadTexture("slow", [&](ITextureRequest&) { ++finished; });
    EXPECT_TRUE(service.IsDownloadingResource("slow"));
    // The texture request itself is registered as the running download. The cast gives both sides
    // the same base pointer to compare.
    EXPECT_EQ(service.GetCurrentDownloadRequest("slow").get(), static_cast<IAssetRequest*>(request.get()));
    int refused = 0;
    std::int32_t refusedStatus = 0;
    // The refusal comes inside the call, with a request that carries the reason, unlike the null
    // request of an empty URL.
    service.DownloadResource("slow", {}, {}, [&](const auto& failed) {
        ++refused;
        refusedStatus = failed->StatusCode();
    });
    EXPECT_EQ(refused, 1);
    EXPECT_NE(refusedStatus, AssetsRequestStatusCode::Success);

    // Cancelling has to hit a transfer the server is already holding, not one still waiting to be
    // sent.
    server.WaitForStalled(0);
    service.CancelDownload("slow");
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::ClientClosedRequest);
    // The cancelled download reports its failure later: it must not end the request again.
    ASSERT_TRUE(Testing::PumpUntil([&] { return !service.IsDownloadingResource("slow"); }));
    // Twenty more rounds give a late callback the chance to arrive, so that a second ending would
    // be counted.
    for (int i = 0; i < 20; ++i)
        Utility::ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::ClientClosedRequest);

    Testing::LogCapture log;
    // With nothing running, a known resource just logs; an unknown resource or variant throws.
    service.CancelDownload("slow");
    EXPECT_TRUE(log.Contains("There is no asset download request being active for the resource: slow."));
    EXPECT_THROW(service.CancelDownload("nothing"), ArgumentException);
    EXPECT_THROW(service.CancelDownload("cars", "sd"), ArgumentException);
}

TEST_F(AssetsServiceTest, ShutDownCancelsRunningDownloads) {
    int finished = 0;
    auto request = service.LoadTexture("slow", [&](ITextureRequest&) { ++finished; });
    server.WaitForStalled(0);
    service.Deinitialize();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::ClientClosedRequest);
    EXPECT_EQ(finished, 1);
    // A count of 1 means the test holds the last reference. The download may let go of the request
    // some time after the cancel, so this needs pumping.
    ASSERT_TRUE(Testing::PumpUntil([&] { return request.use_count() == 1; }));
}

TEST_F(AssetsServiceTest, BundlesLoadAcrossFramesAndAreReusedFromMemory) {
    // Makes a plain `cars` resolve to its `hd` variant.
    service.AddDefaultVariant("hd");
    auto first = service.LoadBundle("cars");
    // Loading is spread over frames, so frames have to run while callbacks are pumped.
    ASSERT_TRUE(Testing::PumpUntil([&] {
        host.RunFrames(1);
        return first->IsDone();
    }));
    ASSERT_TRUE(first->IsSuccessful()) << first->Error();
    ASSERT_TRUE(first->GetBundle());
    EXPECT_EQ(first->GetBundle()->Name(), "cars.bundle");
    const auto json = first->GetBundle()->LoadAsset("cars/red.json");
    ASSERT_TRUE(json);
    EXPECT_EQ(std::string(json->begin(), json->end()), "{\"speed\": 3}");
    // Entries are read by name only: nothing of the archive is written anywhere.
    EXPECT_FALSE(world->Exists("escape.txt"));
    EXPECT_FALSE(world->Exists("ResourceBundles/escape.txt"));

    const int requests = server.Requests();
    auto reused = service.LoadBundle("cars");
    EXPECT_TRUE(reused->IsDone());
    EXPECT_TRUE(reused->IsSuccessful());
    // The same bundle object comes back, done inside the call and without a request.
    EXPECT_EQ(reused->GetBundle(), first->GetBundle());
    EXPECT_EQ(server.Requests(), requests);

    // A second load of the same file while the first is in memory cannot succeed.
    auto again = service.LoadTemporaryBundle(server.Url("/bundles/cars.bundle"), 1);
    ASSERT_TRUE(Testing::PumpUntil([&] {
        host.RunFrames(1);
        return again->IsDone();
    }));
    EXPECT_FALSE(again->IsSuccessful());
    EXPECT_EQ(again->StatusCode(), AssetsRequestStatusCode::ResourceLoadFailed);
}

TEST_F(AssetsServiceTest, VariantFormsReachTheNamedVariant) {
    // "hd" is no default variant, so only the forms that name it reach it.
    EXPECT_FALSE(service.IsBundleUpToDate("cars", "hd"));
    std::vector<float> progress;
    int succeeded = 0;
    service.DownloadBundle(
        "cars", "hd", [&](float value) { progress.push_back(value); },
        [&](const auto& request) { succeeded += request->IsSuccessful() ? 1 : 0; }, {});
    EXPECT_TRUE(service.IsDownloadingResource("cars", "hd"));
    ASSERT_TRUE(Testing::PumpUntil([&] { return succeeded > 0; }));
    EXPECT_FALSE(service.IsDownloadingResource("cars", "hd"));
    EXPECT_EQ(service.GetCurrentDownloadRequest("cars", "hd"), nullptr);
    EXPECT_TRUE(service.IsResourceUpToDate("cars", "hd"));
    // This path is a plain one, not an optional as for temporary resources, so whether the file
    // exists is checked on disk.
    EXPECT_TRUE(std::filesystem::exists(service.GetCachedResourcePath("cars", "hd")));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0f);

    service.DeleteCachedBundle("cars", "hd");
    EXPECT_FALSE(service.IsBundleUpToDate("cars", "hd"));
    EXPECT_FALSE(std::filesystem::exists(service.GetCachedResourcePath("cars", "hd")));
}

// Callers above the assets layer hold only the facade the framework hands out.
TEST(AssetsFacadeTest, TheFrameworkHandsOutTheServiceByItsFacade) {
    Runtime::TestHost host;
    Testing::AssetsWorld world(
        R"({"servicesFacade": {"initializeCoreAutomatically": false}, "CoreAssets": {}})");
    // Automatic start is switched off in the document, so the test begins from a reset `Core` and
    // starts it by hand. `started` is an optional to tell a callback that did not run from one
    // that reported false.
    Core::Reset();
    std::optional<bool> started;
    Core::Initialize([&](bool ok) { started = ok; });
    ASSERT_EQ(started, true);
    IAssetsService* assets = Core::GetService<IAssetsService>();
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(assets, Core::Assets());

    Testing::LogCapture log;
    std::vector<float> progress;
    int failed = 0;
    assets->DownloadTemporaryResource(
        "", 1, [&](float value) { progress.push_back(value); }, {},
        [&](const auto& request) {
            EXPECT_EQ(request, nullptr);
            ++failed;
        });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(progress, std::vector<float>{1.0f});
    EXPECT_TRUE(log.Contains("Invalid url ``."));
    Core::Deinitialize();
    Core::Reset();
}

TEST(AssetsRequestStatusCodeTest, MessagesAndDownloaderCodes) {
    EXPECT_EQ(AssetsRequestStatusCode::GetMessage(402),
              "Already downloading the assets resource by another request.");
    EXPECT_FALSE(AssetsRequestStatusCode::GetMessage(3).has_value());
    // Pairs of downloader code and expected result. Known codes keep their value, 102 becomes 100,
    // and codes without a mapping, here 2, 404 and -7, fall back to 1.
    const std::pair<std::int32_t, std::int32_t> mapped[] = {{0, 0},     {1, 1},     {2, 1},     {100, 100},
                                                            {101, 101}, {102, 100}, {400, 400}, {401, 401},
                                                            {500, 500}, {404, 1},   {-7, 1}};
    for (const auto& [from, to] : mapped)
        EXPECT_EQ(AssetsRequestStatusCode::AnalyzeFileDownloaderStatusCode(from), to) << from;
}

} // namespace
} // namespace Velmora::Assets
