/*
 * Checks that volumes and mutes set through the audio service reach the data service and come back
 * at a later start under the expected keys. The fixture points resources and folders at temporary
 * directories; tests read settings through the audio service or, with Stored, from the data
 * container. Saving is manual, so Save must come before Stop for values to reach another process.
 * Start(true) comes first in a test, since the constructor opens no preferences store.
 */
#include "audio/DataServiceAudioPropertyStore.h"

#include "core/Core.h"
#include "core/engine/Application.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/platform/Folders.h"
#include "runtime/prefs/PreferencesStore.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <optional>

namespace Velmora::Audio {
namespace {

// The framework with its data and audio services over one "Local" container stored as rovanto
// stores it, but saved by hand, and a looping sound tagged "cars".
constexpr const char* Document = R"({"servicesFacade": {"initializeCoreAutomatically": false},
  "diagnostics": {"throwExceptions": false},
  "Velmora.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode, Core":
    {"releaseBuildFilterSettings": {"typeFilter": 2147483647}},
  "data": {"defaultDataContainerKey": "Local", "defaultLocalDataContainerKey": "Local",
    "dataContainers": [{"key": "Local", "uniqueDataIdentifier": "0", "savingMode": "ManualOnly",
      "serializeOnThread": false, "dataContainerDefinitionHistory": [{
        "providerTypeName": "Velmora.Data.PreferencesDataProvider",
        "formatterTypeName": "Velmora.Data.StringContainerToDictionaryProviderFormatter",
        "serializationFormat": "Binary", "enableProfileSupport": true}]}]},
  "audio": {"defaultMasterVolume": 0.9, "soundsData": [
    {"key": "engine", "pathToAudioFile": "Sounds/tone", "type": 0, "tag": "cars", "soundPlaybackData": {"loop": true}}
  ]}})";

// The volume the voice really plays at, as opposed to the handle's own setting. An empty handle,
// one of another type or one without an element gives -1.0, which no check here expects.
float VoiceVolume(const CoreAudioSourcePtr& handle) {
    auto* source = dynamic_cast<CoreAudioSource*>(handle.get());
    return source != nullptr && source->Element() != nullptr ? source->Element()->voice().volume() : -1.0f;
}

// Each test gets its own folders, but Core, the preferences store, the configuration cache and the
// current resources are process-wide. The destructor therefore stops the services first and then
// resets the state beneath them.
class StoredAudioSettingsTest : public ::testing::Test {
protected:
    StoredAudioSettingsTest() : previous_(Runtime::CurrentResources()) {
        Testing::RegisterFrameworkTypes();
        Utility::ThreadUtility::SetMainThreadId();
        std::filesystem::create_directories(resources_ / "Core");
        std::filesystem::create_directories(resources_ / "Sounds");
        std::ofstream(resources_ / "Core" / "config.json", std::ios::binary) << Document;
        Testing::WriteTone(resources_ / "Sounds" / "tone.wav", 1.0);
        Runtime::SetCurrentResources(Runtime::Resources(resources_.Path()));
        Runtime::Folders folders;
        folders.data = data_ / "data";
        folders.persistent = folders.data;
        folders.cache = data_ / "cache";
        Runtime::SetCurrentFolders(folders);
        Engine::Application::CacheRuntimeValues();
        output_.Attach(host_.app());
    }
    ~StoredAudioSettingsTest() override {
        Stop();
        Core::Reset();
        Runtime::PreferencesStore::ResetInstance();
        Config::ConfigTools::ResetConfigCache();
        Runtime::SetCurrentResources(previous_);
    }

    // A start of the framework; with `newProcess` the preferences store is opened afresh from its
    // file, as the next run of the program opens it.
    void Start(bool newProcess) {
        // Dropping the instance discards what it held in memory, so the new one can only know
        // values written to the file. Without this step a restart goes on using the store that is
        // already open.
        if (newProcess) {
            Runtime::PreferencesStore::ResetInstance();
            ASSERT_TRUE(Runtime::PreferencesStore::Instance().Open(data_ / "data"));
            Core::Reset();
        }
        // An optional tells three outcomes apart: not called, failed and succeeded.
        // Core::Initialize has to call back before it returns, or the comparison with true fails.
        // The ASSERT macros leave only this method, so the calling test goes on after a failure
        // here.
        std::optional<bool> started;
        Core::Initialize([&started](bool ok) { started = ok; });
        ASSERT_EQ(started, true);
        ASSERT_NE(Audio(), nullptr);
        ASSERT_NE(Core::Data(), nullptr);
    }
    static void Stop() {
        if (Core::IsInitialized())
            Core::Deinitialize();
    }
    static void Save() {
        std::optional<bool> saved;
        Core::Data()->SaveAllImmediately([&saved](bool ok) { saved = ok; });
        EXPECT_EQ(saved, true);
    }
    static AudioService* Audio() { return dynamic_cast<AudioService*>(Core::Audio()); }
    // The value the data service holds under `key` in the default local container.
    template <typename T> static T Stored(const std::string& key, const T& defaultValue) {
        // A missing key gives the default back, so a check proves something only if its default
        // differs from the expected value.
        const auto property = Core::Data()->GetProperty<T>(key, defaultValue, "Local");
        return property ? property->Value() : defaultValue;
    }

    Runtime::TestHost host_;
    Testing::LogCapture log_;
    Testing::TempDir data_;

private:
    Runtime::AudioOutput output_{std::make_unique<Runtime::NullAudioSink>()};
    Testing::TempDir resources_;
    Runtime::Resources previous_;
};

// The volumes set here all differ, so values swapped between two keys would show. Among the mutes,
// the music type is left unmuted to stand apart from the others.
TEST_F(StoredAudioSettingsTest, VolumesAndMutesSurviveARestartAndANewProcessUnderTheirKeys) {
    Start(true);
    EXPECT_FLOAT_EQ(Audio()->MasterVolume(), 0.9f);
    Audio()->SetVolume(0.25f);
    Audio()->SetVolume(0.5f, SoundType::Sfx);
    Audio()->SetVolume(0.75f, SoundType::Music);
    Audio()->SetVolume(0.125f, SoundType::Voice);
    Audio()->SetVolume(0.375f, std::string("cars"));
    Audio()->SetMute(true);
    Audio()->SetMute(true, SoundType::Sfx);
    Audio()->SetMute(true, SoundType::Voice);
    Audio()->SetMute(true, std::string("cars"));
    Save();
    Stop();

    // The first round restarts on the store that is already open and the second rereads the file.
    // Neither saves again, so the second depends on the single Save above.
    for (const bool newProcess : {false, true}) {
        SCOPED_TRACE(newProcess ? "new process" : "restart");
        Start(newProcess);
        EXPECT_FLOAT_EQ(Audio()->GetVolume(), 0.25f);
        EXPECT_FLOAT_EQ(Audio()->GetVolume(SoundType::Sfx), 0.5f);
        EXPECT_FLOAT_EQ(Audio()->GetVolume(SoundType::Music), 0.75f);
        EXPECT_FLOAT_EQ(Audio()->GetVolume(SoundType::Voice), 0.125f);
        EXPECT_FLOAT_EQ(Audio()->GetVolume(std::string("cars")), 0.375f);
        EXPECT_TRUE(Audio()->IsMuted());
        EXPECT_TRUE(Audio()->IsMuted(SoundType::Sfx));
        EXPECT_FALSE(Audio()->IsMuted(SoundType::Music));
        EXPECT_TRUE(Audio()->IsMuted(SoundType::Voice));
        EXPECT_TRUE(Audio()->IsMuted(std::string("cars")));

        EXPECT_FLOAT_EQ(Stored("masterVolume", 1.0f), 0.25f);
        EXPECT_FLOAT_EQ(Stored("sfxVolume", 1.0f), 0.5f);
        EXPECT_FLOAT_EQ(Stored("musicVolume", 1.0f), 0.75f);
        EXPECT_FLOAT_EQ(Stored("voiceVolume", 1.0f), 0.125f);
        EXPECT_FLOAT_EQ(Stored("AudioTagProperty_cars_Volume", 1.0f), 0.375f);
        EXPECT_TRUE(Stored("AudioCoreMute", false));
        EXPECT_TRUE(Stored("AudioCoreSfxMute", false));
        // Music was never muted, and the default of true lets this pass only if false is really
        // stored under the key.
        EXPECT_FALSE(Stored("AudioCoreMusicMute", true));
        EXPECT_TRUE(Stored("AudioCoreVoiceMute", false));
        EXPECT_TRUE(Stored("AudioTagProperty_cars_Mute", false));
        Stop();
    }
    EXPECT_TRUE(
        log_.Contains("Audio Properties got persistent float property with a key: 'masterVolume' and a "
                      "value: '0.25'."));
}

TEST_F(StoredAudioSettingsTest, ATagsStoredValuesAreSharedByItsHandlesAndTheDataService) {
    Start(true);
    // Fade factors outlive a framework start: set them to full for this run.
    Audio()->SetMute(false, SoundType::Sfx);
    Audio()->SetMute(false, std::string("cars"));
    auto early = Audio()->Play("engine");
    ASSERT_TRUE(early);
    Audio()->SetVolume(0.5f, std::string("cars"));
    auto late = Audio()->Play("engine");
    // The configured master volume 0.9 times the tag's 0.5 gives 0.45 at both voices, the one
    // started before the change included. The handle's own volume stays 1.0, because the tag's
    // value is not written into it.
    EXPECT_FLOAT_EQ(VoiceVolume(early), 0.9f * 0.5f);
    EXPECT_FLOAT_EQ(VoiceVolume(late), 0.9f * 0.5f);
    EXPECT_FLOAT_EQ(early->Volume(), 1.0f);

    // A change made through the data service is the tag's value, heard at the next refresh.
    Core::Data()->GetProperty<float>("AudioTagProperty_cars_Volume", 1.0f, "Local")->Value(0.25f);
    // Both services share one property for the key, so the audio service reports 0.25 without
    // being told of the change.
    EXPECT_FLOAT_EQ(Audio()->GetVolume(std::string("cars")), 0.25f);
    Audio()->SetMute(true, std::string("cars"));
    EXPECT_FLOAT_EQ(VoiceVolume(late), 0.0f);
    EXPECT_TRUE(Stored("AudioTagProperty_cars_Mute", false));
}

TEST_F(StoredAudioSettingsTest, ThePropertyStoreIsTheDataServicesOnlyWhileTheAudioServiceRuns) {
    Start(true);
    EXPECT_NE(dynamic_cast<DataServiceAudioPropertyStore*>(AudioProperties::PersistentStore()), nullptr);
    Stop();
    EXPECT_EQ(AudioProperties::PersistentStore(), nullptr);
}

TEST_F(StoredAudioSettingsTest, AKeyHeldWithAnotherTypeFallsBackToAPrivateProperty) {
    Start(true);
    (void)Core::Data()->GetProperty<std::string>("AudioTagProperty_odd_Volume", "loud", "Local");
    // The key already belongs to a string property, so the audio side cannot use it as a float.
    // The 0.5 goes into a property that is not shared, and the next GetVolume starts from the
    // default 1.0 again.
    Audio()->SetVolume(0.5f, std::string("odd"));
    EXPECT_FLOAT_EQ(Audio()->GetVolume(std::string("odd")), 1.0f);
    EXPECT_TRUE(log_.Contains("Audio Properties cannot use the stored property with a key: "
                              "'AudioTagProperty_odd_Volume'"));
}

TEST_F(StoredAudioSettingsTest, RovantoStartsItsAudioWithTheStoredSettingsAndKeepsThem) {
    ASSERT_TRUE(std::filesystem::exists(Testing::ProgramPath()));
    Start(true);
    Audio()->SetVolume(0.25f);
    Audio()->SetMute(true, SoundType::Music);
    Save();
    Stop();
    // This process lets go of its store here, so that the child works on the saved file with no
    // other instance open.
    Runtime::PreferencesStore::ResetInstance();

    // The child gets the data folder this process saved to. Its log level is info because the
    // checks below look for the lines that report each stored property.
    Testing::Child child =
        Testing::Child::Spawn({Testing::ProgramPath().string(), "--headless", "--frames", "30", "--data-dir",
                               (data_ / "data").string(), "--log-level", "info"},
                              "", data_ / "errors.txt");
    ASSERT_EQ(child.Wait(), 0) << Testing::ReadFile(data_ / "errors.txt");
    const std::string run = Testing::ReadFile(data_ / "errors.txt");
    EXPECT_NE(
        run.find("Audio Properties got persistent float property with a key: 'masterVolume' and a value: "
                 "'0.25'."),
        std::string::npos)
        << run;
    EXPECT_NE(run.find("Audio Properties got persistent bool property with a key: 'AudioCoreMusicMute' and a "
                       "value: 'True'."),
              std::string::npos)
        << run;

    // The store is opened afresh after the child has ended, so these values also show that its run
    // and shutdown left the saved settings as they were.
    Start(true);
    EXPECT_FLOAT_EQ(Audio()->GetVolume(), 0.25f);
    EXPECT_TRUE(Audio()->IsMuted(SoundType::Music));
}

} // namespace
} // namespace Velmora::Audio
