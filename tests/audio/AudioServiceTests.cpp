/*
 * Runs the audio service in a test world built from a JSON configuration, where the host is
 * stepped by hand and the mixed output can be captured and measured. Tests start sounds by key,
 * run frames so that fades, mutes and endings take effect, then check the output level, the voice
 * behind a handle, the events raised or the log. A voice's loudness is the product of the sound's
 * own volume and the master, type, tag and mute factors, while the handle goes on reporting the
 * sound's own volume. Tests that need another configuration, or a store that outlives the service,
 * build their own world.
 */
#include "audio/AudioService.h"

#include "audio/AudioCommands.h"
#include "audio/configuration/SoundKeyAttribute.h"
#include "core/Core.h"
#include "core/diagnostics/Exceptions.h"
#include "runtime/objects/World.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

namespace Velmora::Audio {
namespace {

// Sounds on the looping tone: an effect, a music loop, a tagged effect, a short one-shot and sets.
constexpr const char* Document = R"({"audio": {"soundsData": [
    {"key": "fx", "pathToAudioFile": "Sounds/tone", "type": 0, "soundPlaybackData": {"loop": true}},
    {"key": "half", "pathToAudioFile": "Sounds/tone", "type": 0, "soundPlaybackData": {"loop": true, "defaultVolume": 0.5}},
    {"key": "music", "pathToAudioFile": "Sounds/tone", "type": 1, "soundPlaybackData": {"loop": true}},
    {"key": "engine", "pathToAudioFile": "Sounds/tone", "type": 0, "tag": "cars", "soundPlaybackData": {"loop": true}},
    {"key": "blip", "pathToAudioFile": "Sounds/short", "type": 0},
    {"key": "turns", "pathToAudioFile": "Sounds/short", "soundPlaybackData": {"defaultVolume": 0.1}},
    {"key": "turns", "pathToAudioFile": "Sounds/short", "soundPlaybackData": {"defaultVolume": 0.2}},
    {"key": "turns", "pathToAudioFile": "Sounds/short", "soundPlaybackData": {"defaultVolume": 0.3}},
    {"key": "chain", "pathToAudioFile": "Sounds/short", "sequenceOfPlay": 3},
    {"key": "chain", "pathToAudioFile": "Sounds/short", "sequenceOfPlay": 3},
    {"key": "chain", "pathToAudioFile": "Sounds/short", "sequenceOfPlay": 3},
    {"key": "broken", "pathToAudioFile": "Sounds/absent"},
    {"key": "member", "pathToAudioFile": "Sounds/short", "soundPlaybackData": {"defaultVolume": 0.9}}
  ],
  "soundGroupsData": [
    {"groupKey": "blip", "soundsKeys": {"keys": ["member", "nowhere"]}, "overridePlaybackDataForSounds": true,
     "soundPlaybackData": {"defaultVolume": 0.4}},
    {"groupKey": "empty", "soundsKeys": {"keys": []}}
  ]}})";

// Reads the volume that reached the voice, with mutes and fades applied, unlike the handle's own
// Volume(). A null handle, another source type or a missing element gives -1, which no test
// expects, so a lost element cannot pass for silence.
float VoiceVolume(const CoreAudioSourcePtr& handle) {
    auto* source = dynamic_cast<CoreAudioSource*>(handle.get());
    return source != nullptr && source->Element() != nullptr ? source->Element()->voice().volume() : -1.0f;
}

class AudioServiceTest : public ::testing::Test {
protected:
    // The level of the tone played alone at full volume.
    double Reference() {
        // Call this before changing volumes or mutes and before starting other sounds, because it
        // measures the whole mix.
        auto handle = world.service->Play("fx");
        world.host.RunFrames(2);
        const double rms = Testing::AudioWorld::Rms(world.Capture(30));
        // The tone is stopped and two frames are run so that it is out of the mix when the caller
        // starts its own sound.
        handle->Stop();
        world.host.RunFrames(2);
        return rms;
    }

    // Members are built in this order and destroyed in reverse. The log is open before the service
    // starts, and the store outlives the world that was given its address.
    Testing::LogCapture log;
    Testing::MemoryAudioStore store;
    Testing::AudioWorld world{Document, &store};
};

TEST_F(AudioServiceTest, HalfVolumeClipAtHalfTypeVolumeComesOutAtAQuarter) {
    const double reference = Reference();
    // A silent reference would make the ratio below meaningless, so stop here.
    ASSERT_GT(reference, 0.1);
    world.service->SetVolume(0.5f, SoundType::Sfx);
    auto handle = world.service->Play("half");
    world.host.RunFrames(2);
    // The clip's default volume 0.5 times the effect type's 0.5 gives 0.25. Dividing by the
    // reference cancels the level of the tone itself.
    EXPECT_NEAR(Testing::AudioWorld::Rms(world.Capture(30)) / reference, 0.25, 0.01);
}

TEST_F(AudioServiceTest, MasterTypeAndTagVolumesMultiply) {
    const double reference = Reference();
    world.service->SetVolume(0.5f);
    world.service->SetVolume(0.8f, SoundType::Sfx);
    world.service->SetVolume(0.5f, std::string("cars"));
    auto handle = world.service->Play("engine");
    world.host.RunFrames(2);
    EXPECT_NEAR(Testing::AudioWorld::Rms(world.Capture(30)) / reference, 0.5 * 0.8 * 0.5, 0.01);
    // The voice plays at 0.5 * 0.8 * 0.5 = 0.2, yet the handle still reports 1: the outer factors
    // are not written back into the sound's own volume.
    EXPECT_FLOAT_EQ(handle->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(world.service->GetVolume(std::string("cars")), 0.5f);
}

TEST_F(AudioServiceTest, FadeInRisesMonotonicallyOverItsTime) {
    const double reference = Reference();
    auto handle = world.service->FadeIn("music", 1.0f);
    ASSERT_TRUE(handle);
    // Capturing also moves the fade forward, so no separate RunFrames call is needed.
    const auto mix = world.Capture(66);
    constexpr std::size_t PerFrame = 800 * 2;
    double previous = -1.0;
    // Slices are 1600 values long and the last one is left out: with 66 slices, frame runs from 0
    // to 64. Adding 1 on the left, rather than subtracting on the right, avoids unsigned
    // wrap-around when the mix is empty.
    for (std::size_t frame = 0; frame + 1 < mix.size() / PerFrame; ++frame) {
        const double level = Testing::AudioWorld::Rms(mix, frame * PerFrame, (frame + 1) * PerFrame);
        // Frames hold no whole number of periods, so a steady tone's level wobbles a little.
        EXPECT_GE(level, previous - 0.02 * reference) << "frame " << frame;
        previous = level;
    }
    // A tone that never faded would also pass the rising check, so the first slice must be nearly
    // silent and the last measured one at full level.
    EXPECT_LT(Testing::AudioWorld::Rms(mix, 0, PerFrame) / reference, 0.1);
    EXPECT_NEAR(previous / reference, 1.0, 0.02);
    EXPECT_FLOAT_EQ(handle->Volume(), 1.0f);
}

TEST_F(AudioServiceTest, MutedEffectEndsAtOnceWhileMutedMusicPlaysSilentlyUntilUnmuted) {
    const double reference = Reference();
    world.service->SetMute(true);
    bool called = false;
    int stopped = 0;
    // A muted effect still yields a handle, but one that has already stopped and is in no list.
    // Its callback is not called, so callers cannot count on it while muted.
    auto effect = world.service->Play("fx", [&called] { called = true; });
    ASSERT_TRUE(effect);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_FALSE(called);
    EXPECT_TRUE(world.service->AudioSources(SoundType::Sfx)->empty());

    auto music = world.service->Play("music");
    // Must stay at zero: muted music keeps running at no volume, which is what lets the unmute
    // below bring it back without a new Play.
    music->SoundPlaybackStopped().Add([&stopped] { ++stopped; });
    world.host.RunFrames(2);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_LT(Testing::AudioWorld::Rms(world.Capture(10)), 1e-6);
    world.service->SetMute(false);
    world.host.RunFrames(1);
    EXPECT_NEAR(Testing::AudioWorld::Rms(world.Capture(10)) / reference, 1.0, 0.02);
    EXPECT_EQ(stopped, 0);
}

TEST_F(AudioServiceTest, TemporaryMuteNestsAndAnExtraReleaseIsReported) {
    auto handle = world.service->Play("fx");
    world.service->SetMuteTemporary(true);
    world.service->SetMuteTemporary(true);
    // Each hold needs its own release: this one takes the count from 2 to 1, so the voice stays
    // silent, and the next takes it to 0 and restores the sound.
    world.service->SetMuteTemporary(false);
    EXPECT_FLOAT_EQ(VoiceVolume(handle), 0.0f);
    world.service->SetMuteTemporary(false);
    EXPECT_FLOAT_EQ(VoiceVolume(handle), 1.0f);
    // A release at 0 is logged and otherwise ignored; the count does not go negative, which would
    // swallow the next hold.
    world.service->SetMuteTemporary(false);
    EXPECT_TRUE(log.Contains("Semaphore exception: Value is 0 when trying to release"));
    EXPECT_EQ(world.service->TemporaryMuteSemaphore().Value(), 0);
    EXPECT_FLOAT_EQ(VoiceVolume(handle), 1.0f);
}

TEST_F(AudioServiceTest, TemporaryMuteHeldKeepsSilenceAfterTheStoredMuteIsLifted) {
    auto handle = world.service->Play("music");
    world.service->SetMute(true);
    world.service->SetMuteTemporary(true);
    // The stored mute and the temporary mute are separate factors. Lifting one leaves the voice at
    // 0 while the other is held.
    world.service->SetMute(false);
    EXPECT_FLOAT_EQ(VoiceVolume(handle), 0.0f);
    world.service->SetMuteTemporary(false);
    EXPECT_FLOAT_EQ(VoiceVolume(handle), 1.0f);
}

TEST_F(AudioServiceTest, MasterMuteEventsFollowTheStoredValue) {
    std::vector<bool> events;
    world.service->MutedAllAudio().Add([&events](bool muted) { events.push_back(muted); });
    world.service->SetMute(true);
    // Repeating the current value raises no event, so three calls give two events.
    world.service->SetMute(true);
    world.service->SetMute(false);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));

    // With a fade, the mute is stored only when the fade-out ends: still false after 1.0 of 2.0,
    // true after 2.2 in total.
    world.service->SetMute(true, 2.0f);
    EXPECT_FALSE(world.service->IsMuted());
    world.host.RunFor(1.0);
    EXPECT_FALSE(world.service->IsMuted());
    world.host.RunFor(1.2);
    EXPECT_TRUE(world.service->IsMuted());
    // Unmuting with a fade works the other way round: the stored value changes at once, before any
    // frame runs.
    world.service->SetMute(false, 2.0f);
    EXPECT_FALSE(world.service->IsMuted());
}

TEST_F(AudioServiceTest, ZeroOrNegativeFadeTimesMuteAtOnce) {
    // Zero and negative times count as no fade. No frame runs inside this loop, so each value must
    // be in place when the call returns.
    for (const float fadeTime : {0.0f, -1.0f}) {
        world.service->SetMute(true, SoundType::Music, fadeTime);
        EXPECT_TRUE(world.service->IsMuted(SoundType::Music)) << fadeTime;
        world.service->SetMute(false, SoundType::Music, fadeTime);
        EXPECT_FALSE(world.service->IsMuted(SoundType::Music)) << fadeTime;
        world.service->SetMuteTemporary(true, fadeTime);
        EXPECT_FLOAT_EQ(world.service->TemporaryMuteVolume(), 0.0f) << fadeTime;
        world.service->SetMuteTemporary(false, fadeTime);
        EXPECT_FLOAT_EQ(world.service->TemporaryMuteVolume(), 1.0f) << fadeTime;
    }
}

TEST_F(AudioServiceTest, ImmediateTagUnmuteStopsItsFadeOut) {
    auto handle = world.service->Play("engine");
    std::vector<bool> events;
    world.service->MutedAudioWithTag().Add(
        [&events](const std::string&, bool muted) { events.push_back(muted); });
    world.service->SetMute(true, std::string("cars"), 1.0f);
    // Ten frames leave the fade part-way: the voice is already quieter, but the tag's mute has not
    // been stored.
    world.host.RunFrames(10);
    EXPECT_LT(VoiceVolume(handle), 1.0f);
    world.service->SetMute(false, std::string("cars"));
    // Runs past the end of the 1.0 fade, so a fade-out that was still alive would mute the tag
    // here.
    world.host.RunFor(1.5);
    EXPECT_FALSE(world.service->IsMuted(std::string("cars")));
    EXPECT_FLOAT_EQ(VoiceVolume(handle), 1.0f);
    // The single event belongs to the immediate unmute; the stopped fade never got as far as
    // raising its own.
    EXPECT_EQ(events, (std::vector<bool>{false}));
}

TEST_F(AudioServiceTest, GroupKeyWinsAndLendsItsSettingsToItsMembers) {
    // The key names both a sound and a group. The group is chosen, and as its second key matches
    // no sound, the first member is the one that plays.
    auto handle = world.service->Play("blip");
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->Key(), "member");
    // The group sets overridePlaybackDataForSounds, so its 0.4 replaces the member's own 0.9.
    EXPECT_FLOAT_EQ(handle->Volume(), 0.4f);
    EXPECT_TRUE(log.Contains("There is no sound with a key: 'nowhere' in the Audio Config Node."));
    // The member keeps the group's record when requested by its own key.
    EXPECT_FLOAT_EQ(world.service->Play("member")->Volume(), 0.4f);
    // Drops the message about the missing member, so the next check can show that an empty group
    // returns null without logging. An unknown key also returns null but is logged.
    log.Clear();
    EXPECT_EQ(world.service->Play("empty"), nullptr);
    // The streamed text is evaluated only if the check fails, and then there is at least one line
    // for front() to return.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().second;
    EXPECT_EQ(world.service->Play("unknown"), nullptr);
    EXPECT_TRUE(log.Contains("There is no sound with a key: 'unknown' in the Audio Config Node."));
}

TEST_F(AudioServiceTest, PlayAllOneByOneEndsOnceAfterTheLast) {
    int stopped = 0;
    int called = 0;
    auto handle = world.service->Play("chain", [&called] { ++called; });
    // Added before any frame runs, so an ending cannot slip by uncounted.
    handle->SoundPlaybackStopped().Add([&stopped] { ++stopped; });
    // Three entries share this key and play in turn behind one handle, so both counters reach 1,
    // not 3. The limit makes a chain that never ends fail instead of hanging.
    ASSERT_TRUE(world.host.RunUntil([&] { return called > 0; }, 120));
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(world.service->AudioSources(SoundType::Sfx)->empty());
}

TEST_F(AudioServiceTest, PauseAndFocusLossDoNotEndSounds) {
    int stopped = 0;
    auto handle = world.service->Play("fx");
    handle->SoundPlaybackStopped().Add([&stopped] { ++stopped; });
    // The first pass raises a pause, the second a loss of focus; either one alone must hold back
    // the end of the sound.
    for (const bool background : {true, false}) {
        if (background)
            world.hostService.ApplicationPause().Raise(true);
        else
            world.hostService.ApplicationFocus().Raise(false);
        // The voice is stopped directly, without the handle, so it looks like a sound that has run
        // out. The three frames give the service time to react to it.
        dynamic_cast<CoreAudioSource&>(*handle).Element()->voice().Stop();
        world.host.RunFrames(3);
        EXPECT_EQ(stopped, 0) << background;
        world.hostService.ApplicationPause().Raise(false);
        world.hostService.ApplicationFocus().Raise(true);
        // The voice must play again before the next frame, because with pause and focus restored a
        // silent voice would count as finished.
        dynamic_cast<CoreAudioSource&>(*handle).Element()->voice().Play();
        world.host.RunFrames(1);
    }
    handle->Stop();
    world.host.RunFrames(2);
    EXPECT_EQ(stopped, 1);
}

TEST_F(AudioServiceTest, AClipThatCannotLoadEndsItsPlaybackAndReturnsItsElement) {
    bool called = false;
    // The failed load is dealt with inside Play: no frame runs, yet the callback has been made and
    // the element is back in the pool. The caller still receives a handle, so a non-null result
    // does not mean that something is playing.
    auto handle = world.service->Play("broken", [&called] { called = true; });
    ASSERT_TRUE(handle);
    EXPECT_TRUE(called);
    EXPECT_TRUE(world.service->AudioSources(SoundType::Sfx)->empty());
    EXPECT_EQ(world.service->GetAudioSourceObjectPool().Active(), 0);
}

TEST_F(AudioServiceTest, DeletingAnUnmanagedHandleRemovesItFromTheList) {
    auto handle = world.service->GetAudioSource("fx");
    ASSERT_TRUE(handle);
    EXPECT_EQ(world.service->AudioSources(SoundType::Sfx)->size(), 1u);
    // The handle was listed under its type without a call to Play. Deleting takes it by reference
    // and sets the caller's pointer to null as well as clearing the list entry.
    world.service->DeleteCoreAudioSource(handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(world.service->AudioSources(SoundType::Sfx)->empty());
}

TEST_F(AudioServiceTest, FadeOutCancelsAFadeInAndRestoresTheVolume) {
    auto handle = world.service->FadeIn("music", 2.0f);
    world.host.RunFrames(10);
    handle->FadeOut(0.5f);
    // 0.7 is past the 0.5 fade-out but well short of the 2.0 fade-in, so the stop can only come
    // from the fade-out.
    world.host.RunFor(0.7);
    EXPECT_FALSE(handle->IsPlaying());
    // The volume is put back after the fade, so the handle is not left at the faded level.
    EXPECT_FLOAT_EQ(handle->Volume(), 1.0f);
}

TEST_F(AudioServiceTest, EmptySceneObjectIsRefusedByPlayButNotByFadeIn) {
    // Passing an empty object is not the same as leaving the argument out: Play then logs the
    // error and returns null.
    EXPECT_EQ(world.service->Play("fx", SceneObject{}), nullptr);
    EXPECT_TRUE(log.Contains(AudioService::NullSceneObjectException));
    auto handle = world.service->FadeIn("fx", 1.0f, SceneObject{});
    ASSERT_TRUE(handle);
    EXPECT_FALSE(handle->GetSceneObject());
}

TEST_F(AudioServiceTest, AReplacedPoolIsUsedFromThenOnWhileSoundsOnTheOldOnePlayOn) {
    auto playing = world.service->Play("fx");
    auto* flat = new AudioSourceObjectPool();
    // The service takes ownership. The raw pointer is kept to compare addresses and count
    // elements, and is not used once the pool is replaced again below.
    world.service->SetAudioSourceObjectPool(std::unique_ptr<AudioSourceObjectPool>(flat));
    EXPECT_EQ(&world.service->GetAudioSourceObjectPool(), flat);
    EXPECT_EQ(&world.service->sourceObjectPool(), flat);
    EXPECT_EQ(&world.service->audioSourceObjectPool(), flat);
    world.host.RunFrames(2);
    EXPECT_TRUE(playing->IsPlaying());
    auto next = world.service->Play("music");
    // Only the music counts here, because the effect took its element from the earlier pool.
    EXPECT_EQ(flat->Active(), 1);

    auto* positioned = new AudioSceneObjectObjectPool();
    world.service->audioSceneObjectObjectPool(std::unique_ptr<AudioSceneObjectObjectPool>(positioned));
    EXPECT_EQ(&world.service->GetAudioSceneObjectObjectPool(), positioned);
    EXPECT_EQ(&world.service->audioSceneObjectObjectPool(), positioned);

    // None: the next read makes a new pool with its starting stock.
    world.service->SetAudioSourceObjectPool(nullptr);
    // The stock of 5 matches the default audioSourcePoolSize, as the test configuration sets none.
    EXPECT_EQ(world.service->GetAudioSourceObjectPool().Inactive(), 5);
    // Both sounds began on pools that have since been replaced, so this runs their ending after
    // the swap.
    playing->Stop();
    next->Stop();
    world.host.RunFrames(2);
}

TEST_F(AudioServiceTest, SoundParameterKeepsItsKeyUnderTheOlderName) {
    Runtime::World scene;
    auto& parameter = scene.CreateGameObject("Button").AddComponent<AudioParam>();
    // audioKey() gives a reference to the inherited soundKey, so both names reach one value and
    // cannot drift apart.
    parameter.audioKey() = "fx";
    EXPECT_EQ(static_cast<const SoundParameter&>(parameter).soundKey, "fx");
}

TEST(SoundKeyAttributeTest, OffersNoChoicesAtRunTimeAndKeepsItsOption) {
    const Configuration::AudioKeyAttribute withGroups(true);
    const SelectorAttribute& selector = withGroups;
    EXPECT_TRUE(selector.Elements().empty());
    EXPECT_TRUE(withGroups.includeGroups);
    EXPECT_FALSE(Configuration::SoundKeyAttribute().includeGroups);
}

TEST(AudioServiceRestartTest, PlayOneSoundTakesTurnsAcrossRestarts) {
    // Declared outside the loop: the saved turn survives while the world and its service are
    // rebuilt for each run.
    Testing::MemoryAudioStore store;
    std::vector<float> volumes;
    for (int run = 0; run < 2; ++run) {
        Testing::AudioWorld world(Document, &store);
        for (int i = 0; i < 2; ++i)
            volumes.push_back(world.service->Play("turns")->Volume());
    }
    // The first run plays entries one and two (0.1, 0.2). The second goes on with entry three and
    // wraps to the first (0.3, 0.1).
    EXPECT_EQ(volumes, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.1f}));
    // The store holds the zero-based index of the next entry: after four plays of three sounds it
    // is 4 mod 3 = 1.
    EXPECT_EQ(store.ints.at("turns_PlayOneSound")->Value(), 1);
}

TEST(AudioConfigNodeTest, DocumentWithOnlySoundsGetsTheCodeDefaults) {
    Testing::AudioWorld world(R"({"audio": {"soundsData": [{"key": "a"}],
        "soundGroupsData": [{"groupKey": "g"}]}})");
    const auto& node = AudioService::ConfigNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->audio3DPoolSize, 5);
    EXPECT_EQ(node->audioSourcePoolSize, 5);
    EXPECT_EQ(node->maximumFadeStepInFrames, 3);
    EXPECT_FLOAT_EQ(node->defaultMasterVolume, 1.0f);
    ASSERT_EQ(node->defaultSoundsTypesVolumes.size(), 3u);
    EXPECT_EQ(node->masterVolumeConfigurationKey, "masterVolume");
    EXPECT_EQ(node->sfxVolumeConfigurationKey, "sfxVolume");
    EXPECT_EQ(node->musicVolumeConfigurationKey, "musicVolume");
    EXPECT_EQ(node->voiceVolumeConfigurationKey, "voiceVolume");
    EXPECT_EQ(node->soundsData[0].soundSource, "Resources");
    // The defaults differ by kind: sounds that share a key take turns, while a group picks a
    // member at random.
    EXPECT_EQ(node->soundsData[0].sequenceOfPlay, Configuration::SequenceOfPlay::PlayOneSound);
    EXPECT_EQ(node->soundGroupsData[0].sequenceOfPlay, Configuration::SequenceOfPlay::PlayOneRandomSound);
    for (const SoundType type : {SoundType::Sfx, SoundType::Music, SoundType::Voice})
        EXPECT_FLOAT_EQ(world.service->GetVolume(type), 1.0f);
}

TEST(AudioConfigNodeTest, MissingTypeVolumeDefaultsToOneWithAWarning) {
    // Opened before the world, because the warning is logged while the service starts.
    Testing::LogCapture log;
    Testing::AudioWorld world(R"({"audio": {"defaultSoundsTypesVolumes": [{"type": 1, "volume": 0.3}]}})");
    EXPECT_TRUE(world.service->IsInitialized());
    EXPECT_FLOAT_EQ(world.service->GetVolume(SoundType::Music), 0.3f);
    EXPECT_FLOAT_EQ(world.service->GetVolume(SoundType::Sfx), 1.0f);
    EXPECT_TRUE(log.Contains("There is no default volume of the sound type 'Sfx'"));
}

TEST(SupportedSoundFileTypesTest, ExtensionsAreComparedExactly) {
    using Encoding = SupportedSoundFileTypes::AudioEncoding;
    // The comparison is case-sensitive, so .OGG is unknown, and a dot in a folder name does not
    // count, so dir.ogg/a has no type.
    const std::pair<const char*, Encoding> cases[] = {
        {"Sounds/a.ogg", Encoding::OggVorbis},
        {"Sounds/a.OGG", Encoding::Unknown},
        {"Sounds/a", Encoding::Unknown},
        {"", Encoding::Unknown},
        {"x.wav", Encoding::Wav},
        {"x.s3m", Encoding::ScreamTracker3},
        {"dir.ogg/a", Encoding::Unknown},
    };
    for (const auto& [path, encoding] : cases)
        EXPECT_EQ(SupportedSoundFileTypes::GetAudioType(path), encoding) << path;
}

// The commands find the service through the framework, as event-wired controls do.
TEST(AudioCommandsTest, PlayTheNamedSoundAndTheButtonSound) {
    // Automatic start is switched off so that the first two commands run before the framework is
    // up. The click sound has type 2, which puts it in the Voice list, apart from the effect.
    Testing::AudioWorld world(R"({"servicesFacade": {"initializeCoreAutomatically": false},
        "audio": {"soundsData": [{"key": "fx", "pathToAudioFile": "Sounds/tone", "soundPlaybackData": {"loop": true}},
                                 {"key": "click", "pathToAudioFile": "Sounds/tone", "type": 2,
                                  "soundPlaybackData": {"loop": true}}],
                  "predefinedSounds": {"buttonClick": {"key": "click"}}}})");
    SoundParameter parameter;
    parameter.soundKey = "fx";
    AudioCommands::Play(parameter); // no framework yet: nothing happens
    AudioCommands::PlayPredefinedButtonSound();

    Core::Reset();
    // An empty value tells a callback that never came from one that reported failure. No frame is
    // run, so it must arrive before Initialize returns.
    std::optional<bool> started;
    Core::Initialize([&](bool ok) { started = ok; });
    ASSERT_EQ(started, true);
    auto* service = dynamic_cast<AudioService*>(Core::Audio());
    ASSERT_NE(service, nullptr);
    AudioCommands::Play(parameter);
    AudioCommands::PlayPredefinedButtonSound();
    // Exactly one entry also shows that the commands given before start-up were dropped, not
    // queued.
    ASSERT_EQ(service->AudioSources(SoundType::Sfx)->size(), 1u);
    EXPECT_EQ(service->AudioSources(SoundType::Sfx)->front()->Key(), "fx");
    ASSERT_EQ(service->AudioSources(SoundType::Voice)->size(), 1u);
    EXPECT_EQ(service->AudioSources(SoundType::Voice)->front()->Key(), "click");
    // The framework is process-wide, so it is taken down here while the world still exists and
    // later tests do not inherit it.
    Core::Deinitialize();
    Core::Reset();
}

} // namespace
} // namespace Velmora::Audio
