/*
 * Checks how sounds are loaded from a resource bundle, kept by key and unloaded, first on the
 * loader alone and then through the audio service. The parameterised tests put blocking and
 * asynchronous loads through the same cases, with Load hiding the difference; the others cover
 * queued loads, a loader without a host and unloading. An asynchronous load advances only while a
 * test runs frames on the world's host. Tests end with the static UnloadAll, so no bundle stays
 * open for the next one.
 */
#include "audio/ResourceBundleSoundLoader.h"

#include "runtime/bundle/ResourceBundle.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

namespace Velmora::Audio {
namespace {

using Configuration::SoundData;
using Configuration::SoundSource;
using Keys = std::optional<std::vector<std::string>>;

// "sounds.bundle" holds, in this order: assets/sounds/horn.wav, assets/sounds/siren.wav,
// assets/sounds/broken.wav (not a sound), assets/sounds/notes.txt and assets/textures/logo.png.
std::shared_ptr<Runtime::ResourceBundle> OpenBundle() {
    Runtime::BundleLoad load(std::filesystem::path(ROVANTO_FIXTURES_DIR) / "audio/sounds.bundle");
    while (!load.IsDone())
        load.Advance();
    // This is an EXPECT because ASSERT returns without a value and cannot be used in a function
    // that returns one. On failure the tests get a null bundle.
    EXPECT_TRUE(load.Result()) << load.Error();
    return load.Result();
}

SoundData Sound(std::string key, std::string path, std::string source = SoundSource::ResourceBundle) {
    SoundData sound;
    sound.key = std::move(key);
    sound.pathToAudioFile = std::move(path);
    sound.soundSource = std::move(source);
    return sound;
}

// Listed in another order than the bundle's, with one path in different letter case, one file of
// another kind, one path the bundle lacks and one sound from another source, so a single load
// meets all these cases.
const std::vector<SoundData> Sounds{
    Sound("broken", "sounds/broken.wav"), Sound("siren", "sounds/siren.wav"),
    Sound("horn", "Sounds/Horn.wav"),     Sound("note", "sounds/notes.txt"),
    Sound("absent", "sounds/absent.wav"), Sound("shipped", "sounds/horn.wav", SoundSource::Resources)};

enum class Mode { Sync = 0, Async = 1 };

// A loader over "sounds.bundle" whose asynchronous loads run on the behaviour host of a headless run.
template <typename Base> class LoaderTest : public Base {
protected:
    ~LoaderTest() override { Runtime::ResourceBundle::UnloadAll(); }

    Testing::LogCapture log;
    Testing::AudioWorld world{R"({"audio": {"soundsData": []}})"};
    std::shared_ptr<Runtime::ResourceBundle> bundle = OpenBundle();
    ResourceBundleSoundLoader loader{[this] {
        return &world.hostService;
    }};
};

class ResourceBundleSoundLoaderTest : public LoaderTest<::testing::TestWithParam<Mode>> {
protected:
    // One load in the test's mode; an asynchronous one runs frame by frame until it reports.
    Keys Load(const std::vector<SoundData>& sounds, const std::function<void()>& afterStart = {}) {
        // A blocking load leaves no moment between start and end, so `afterStart` runs before it.
        // In the other mode it runs once the load has been started.
        if (GetParam() == Mode::Sync) {
            if (afterStart)
                afterStart();
            return loader.Load(sounds, bundle);
        }
        int reports = 0;
        Keys keys;
        loader.LoadAsync(sounds, bundle, [&](Keys loaded) {
            ++reports;
            keys = std::move(loaded);
        });
        if (afterStart)
            afterStart();
        // The limit of 20 frames makes a load that never reports fail the test instead of hanging
        // it. The two further frames are there so that a second report would be counted.
        for (int frame = 0; frame < 20 && reports == 0; ++frame)
            world.host.RunFrames(1);
        world.host.RunFrames(2);
        EXPECT_EQ(reports, 1);
        EXPECT_FALSE(loader.IsLoading());
        return keys;
    }
    [[nodiscard]] bool Has(const std::string& key) const {
        Runtime::AudioClipPtr clip;
        return loader.TryGetClip(key, clip);
    }
};

TEST_P(ResourceBundleSoundLoaderTest, LoadsTheBundlesSoundsInItsOrderAndKeepsOnlyThose) {
    // The list names broken, siren and horn, yet the keys come back in the order of the bundle's
    // assets. "Sounds/Horn.wav" finds assets/sounds/horn.wav, so letter case does not matter.
    EXPECT_EQ(Load(Sounds), (std::vector<std::string>{"horn", "siren", "broken"}));
    Runtime::AudioClipPtr clip;
    ASSERT_TRUE(loader.TryGetClip("horn", clip));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 400);
    // An asset that is no sound is kept as an empty clip.
    ASSERT_TRUE(loader.TryGetClip("broken", clip));
    EXPECT_FALSE(clip);
    // notes.txt is in the bundle but is not a sound, absent.wav is not in it, and "shipped" names
    // a bundled path but has Resources as its source.
    for (const char* key : {"note", "absent", "shipped"})
        EXPECT_FALSE(Has(key)) << key;
}

TEST_P(ResourceBundleSoundLoaderTest, FailedBatchesLoadNothing) {
    struct Case {
        const char* name;
        std::vector<SoundData> sounds;
        const char* error;
    };
    // The wording for keys already loaded depends on the mode. Both forms list the keys sorted,
    // old before siren, although the batch has siren first.
    const Case cases[] = {
        {"one key twice in one bundle",
         {Sound("horn", "sounds/horn.wav"), Sound("horn", "sounds/siren.wav")},
         "Duplicated keys"},
        {"loaded already",
         {Sound("siren", "sounds/siren.wav"), Sound("old", "sounds/horn.wav")},
         GetParam() == Mode::Sync
             ? "You are trying to load sound(s) that are already loaded. Please check your configuration. "
               "Duplicated keys: old, siren."
             : "You are trying to load already loaded sound(s). Please check your configuration. Duplicated "
               "keys: 'old, siren'"},
    };
    ASSERT_EQ(loader.Load({Sound("old", "sounds/horn.wav"), Sound("siren", "sounds/siren.wav")}, bundle),
              (std::vector<std::string>{"old", "siren"}));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        log.Clear();
        EXPECT_EQ(Load(test.sounds), std::nullopt);
        EXPECT_TRUE(log.Contains(test.error)) << ::testing::PrintToString(log.Texts());
        // In the first case nothing of the pair may stay behind: a batch with a repeated key is
        // refused whole, and its first "horn" is not kept.
        EXPECT_FALSE(Has("horn"));
        EXPECT_TRUE(Has("old"));
    }
    // The loader is free again: the next batch loads.
    EXPECT_EQ(Load({Sound("horn", "sounds/horn.wav")}), (std::vector<std::string>{"horn"}));
}

TEST_P(ResourceBundleSoundLoaderTest, AnAssetGoneFromTheBundleIsAnEmptyClipOrAFailedBatch) {
    // The bundle is unloaded before the blocking load starts, but only after the asynchronous one
    // has started. The blocking load still matches the names and keeps empty clips, while the
    // asynchronous one fails as a whole and keeps nothing.
    const Keys keys = Load(Sounds, [this] { bundle->Unload(); });
    if (GetParam() == Mode::Sync) {
        EXPECT_EQ(keys, (std::vector<std::string>{"horn", "siren", "broken"}));
        Runtime::AudioClipPtr clip;
        EXPECT_TRUE(loader.TryGetClip("horn", clip));
        EXPECT_FALSE(clip);
    } else {
        EXPECT_EQ(keys, std::nullopt);
        EXPECT_FALSE(loader.HasClips());
        EXPECT_TRUE(
            log.Contains("There is no asset 'assets/Sounds/Horn.wav' in the ResourceBundle 'sounds'."))
            << ::testing::PrintToString(log.Texts());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ResourceBundleSoundLoaderTest, ::testing::Values(Mode::Sync, Mode::Async),
                         [](const auto& info) { return info.param == Mode::Sync ? "Sync" : "Async"; });

using ResourceBundleSoundLoaderAsyncTest = LoaderTest<::testing::Test>;

TEST_F(ResourceBundleSoundLoaderAsyncTest, OverlappingLoadsRunOneAfterTheOtherAFailedOneIncluded) {
    std::vector<std::string> reports;
    const auto report = [&reports](std::string name) {
        return [&reports, name](Keys keys) {
            reports.push_back(name + (keys ? "=" + std::to_string(keys->size()) : "=none"));
        };
    };
    // All three loads are requested before any frame runs. By the second one's turn "horn" is
    // loaded, so it fails as a duplicate; the third still runs and loads its one sound.
    loader.LoadAsync({Sound("horn", "sounds/horn.wav"), Sound("siren", "sounds/siren.wav")}, bundle,
                     report("first"));
    loader.LoadAsync({Sound("horn", "sounds/horn.wav")}, bundle, report("second"));
    loader.LoadAsync({Sound("broken", "sounds/broken.wav")}, bundle, report("third"));
    // One asset per frame: the first is still loading, the others wait for it.
    EXPECT_TRUE(reports.empty());
    world.host.RunFrames(1);
    EXPECT_TRUE(loader.IsLoading());
    world.host.RunFrames(20);
    EXPECT_EQ(reports, (std::vector<std::string>{"first=2", "second=none", "third=1"}));
    EXPECT_FALSE(loader.IsLoading());
    EXPECT_TRUE(log.Contains("Duplicated keys: 'horn'"));
}

TEST_F(ResourceBundleSoundLoaderAsyncTest, WithoutAHostTheLoadReportsAtOnce) {
    ResourceBundleSoundLoader hostless{[] {
        return nullptr;
    }};
    std::vector<Keys> reports;
    // With no host to run on, the callback comes before LoadAsync returns, which is why no frame
    // is run here.
    hostless.LoadAsync({Sound("horn", "sounds/horn.wav")}, bundle,
                       [&reports](Keys keys) { reports.push_back(keys); });
    EXPECT_EQ(reports, (std::vector<Keys>{std::nullopt}));
    EXPECT_FALSE(hostless.IsLoading());
}

TEST_F(ResourceBundleSoundLoaderAsyncTest, UnloadTakesOutTheListedKeysOnly) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> keys;
        const char* warning;
        std::vector<std::string> left;
    };
    // A null `warning` means that no message about unloading may be logged. In the last case
    // "nobody" is passed over silently, because the other two keys were loaded.
    const Case cases[] = {
        {"no list",
         std::nullopt,
         "List of keys of sounds assets to unload is empty.",
         {"broken", "horn", "siren"}},
        {"none loaded",
         std::vector<std::string>{"nobody"},
         "No sounds to unload!",
         {"broken", "horn", "siren"}},
        {"some loaded", std::vector<std::string>{"horn", "nobody", "broken"}, nullptr, {"siren"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ResourceBundleSoundLoader unloading{[this] {
            return &world.hostService;
        }};
        ASSERT_TRUE(unloading.Load(Sounds, bundle));
        log.Clear();
        unloading.Unload(test.keys);
        if (test.warning != nullptr)
            EXPECT_TRUE(log.Contains(test.warning)) << ::testing::PrintToString(log.Texts());
        else
            EXPECT_FALSE(log.Contains("unload")) << ::testing::PrintToString(log.Texts());
        std::vector<std::string> left;
        // The keys are tried in the order of the `left` lists, since vectors compare element by
        // element. "broken" counts as present although its clip is empty, as TryGetClip answers
        // for the key and not for the clip.
        for (const char* key : {"broken", "horn", "siren"}) {
            Runtime::AudioClipPtr clip;
            if (unloading.TryGetClip(key, clip))
                left.emplace_back(key);
        }
        EXPECT_EQ(left, test.left);
    }
}

// The service's three bundle operations over the configured sounds.
TEST(AudioServiceBundleTest, BundleSoundsLoadPlayAndUnloadByKey) {
    Testing::LogCapture log;
    Testing::AudioWorld world(R"({"audio": {"soundsData": [
        {"key": "horn", "pathToAudioFile": "Sounds/Horn.wav", "soundSource": "ResourceBundle"},
        {"key": "siren", "pathToAudioFile": "sounds/siren.wav", "soundSource": "ResourceBundle"}]}})");
    auto& service = *world.service;
    const auto bundle = OpenBundle();

    // A null bundle is refused in both forms, and the asynchronous one reports at once, with no
    // frame run. The two messages differ in wording, so each check matches its own call.
    EXPECT_EQ(service.LoadResourceBundleSounds(nullptr), std::nullopt);
    EXPECT_TRUE(log.Contains("Unable to load sounds assets from a given ResourceBundle."));
    std::vector<Keys> reports;
    service.LoadResourceBundleSoundsAsync(nullptr, [&reports](Keys keys) { reports.push_back(keys); });
    EXPECT_TRUE(log.Contains("Unable to load sounds assets a from given ResourceBundle."));
    EXPECT_EQ(reports, (std::vector<Keys>{std::nullopt}));

    service.LoadResourceBundleSoundsAsync(bundle, [&reports](Keys keys) { reports.push_back(keys); });
    world.host.RunFrames(5);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), (std::vector<std::string>{"horn", "siren"}));
    // Both keys are loaded by now, so loading the same bundle again is refused.
    EXPECT_EQ(service.LoadResourceBundleSounds(bundle), std::nullopt);

    auto horn = service.Play("horn");
    ASSERT_TRUE(horn);
    auto* source = dynamic_cast<CoreAudioSource*>(horn.get());
    ASSERT_TRUE(source != nullptr && source->Element() != nullptr);
    ASSERT_TRUE(source->Element()->voice().clip());
    EXPECT_EQ(source->Element()->voice().clip()->samples(), 400);
    EXPECT_TRUE(horn->IsPlaying());

    service.UnloadResourceBundleSounds({"horn"});
    // Cleared so that the message checked below can only come from playing after the unload.
    log.Clear();
    (void)service.Play("horn");
    EXPECT_TRUE(
        log.Contains("You're trying to load a sound with a key: 'horn' from the ResourceBundle, but it "
                     "appears that there is no sound with a given key."));
    // "siren" was not in the unloaded list, so its clip is still there to play.
    EXPECT_TRUE(service.Play("siren")->IsPlaying());
    Runtime::ResourceBundle::UnloadAll();
}

} // namespace
} // namespace Velmora::Audio
