/*
 * Checks which lifecycle hooks a component receives and in what order. Recorder appends
 * "label.hook" strings to a journal owned by the fixture, Frame drives one full frame, and Take
 * hands over the journal and empties it, so an expectation covers just what happened since the
 * previous Take. Objects are activated, disabled, destroyed or extended between frames to show
 * which hooks fire inside the call itself and which wait for the next frame.
 */
#include "runtime/objects/World.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Runtime::Component;
using Runtime::GameObject;
using Runtime::World;

// Writes every hook it receives, prefixed with its label, into a shared journal.
class Recorder : public Runtime::Cloneable<Recorder> {
public:
    Recorder(std::vector<std::string>* journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}

    // Borrowed and used without a null check. Awake already writes to it inside AddComponent, so
    // it has to arrive through the constructor; setting it afterwards would be too late.
    std::vector<std::string>* journal_;
    std::string label_;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

private:
    void Note(const char* hook) { journal_->push_back(label_ + "." + hook); }
};

class LifecycleTest : public ::testing::Test {
protected:
    // Collection comes last, so an object destroyed during a phase is removed at the end of that
    // same frame.
    void Frame() {
        world.FixedUpdate();
        world.Update();
        world.LateUpdate();
        world.CollectDestroyed();
    }
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    std::vector<std::string> journal; // outlives the world, whose teardown still reports
    World world;
};

TEST_F(LifecycleTest, HooksRunInEngineOrder) {
    GameObject& object = world.CreateGameObject("A");
    object.AddComponent<Recorder>(&journal, "a");
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    // Awake and OnEnable have already run inside AddComponent, but Start waits for this frame and
    // comes ahead of its first FixedUpdate.
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    world.ApplicationPause(true);
    object.SetActive(false);
    object.SetActive(true);
    world.Destroy(object);
    world.ApplicationPause(false); // nothing reaches an object whose destruction was requested
    Frame();
    // Toggling the object repeats OnEnable and OnDisable but not Awake. The last OnDisable belongs
    // to the destruction, and the final Frame adds no update hooks.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Pause", "a.OnDisable", "a.OnEnable", "a.OnDisable",
                                                "a.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectIsAwakenedOnFirstActivationOnly) {
    GameObject& object = world.CreateGameObject("A");
    object.SetActive(false);
    auto& recorder = object.AddComponent<Recorder>(&journal, "a");
    // Disabling the component separates the two hooks: activating the object later brings Awake
    // alone, and OnEnable waits for SetEnabled(true).
    recorder.SetEnabled(false);
    Frame();
    EXPECT_TRUE(Take().empty());
    object.SetActive(true); // awakened even though the component is disabled
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake"}));
    recorder.SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                                                "a.LateUpdate"}));
}

TEST_F(LifecycleTest, NeverAwakenedObjectGetsNoOnDestroy) {
    GameObject& object = world.CreateGameObject("A");
    object.SetActive(false);
    object.AddComponent<Recorder>(&journal, "a");
    world.Destroy(object);
    Frame();
    // OnDestroy is paired with Awake, so a component that never set itself up is not asked to
    // clean up.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(LifecycleTest, DeactivatingParentDisablesWholeTreeAndReactivationRespectsActiveSelf) {
    GameObject& parent = world.CreateGameObject("P");
    GameObject& child = world.CreateGameObject("C");
    GameObject& hidden = world.CreateGameObject("H");
    child.transform().SetParent(&parent.transform());
    hidden.transform().SetParent(&child.transform());
    hidden.SetActive(false);
    parent.AddComponent<Recorder>(&journal, "p");
    child.AddComponent<Recorder>(&journal, "c");
    hidden.AddComponent<Recorder>(&journal, "h");
    // Drops the Awake and OnEnable entries left by the setup.
    Take();
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
    parent.SetActive(true);
    // The hidden object's own flag is still off, so its recorder stays silent while the parent and
    // child come back.
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));
    EXPECT_FALSE(hidden.activeInHierarchy());
}

TEST_F(LifecycleTest, HookThatThrowsIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Runtime::Cloneable<Thrower> {
        void Update() override { throw std::runtime_error("boom"); }
    };
    world.CreateGameObject("T").AddComponent<Thrower>();
    world.CreateGameObject("A").AddComponent<Recorder>(&journal, "a");
    Take();
    Frame();
    // An exception escaping world.Update would leave Frame before LateUpdate, so the last entry
    // shows that it was contained.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrame) {
    struct Spawner : Runtime::Cloneable<Spawner> {
        std::vector<std::string>* journal = nullptr;
        void Update() override {
            // Without this guard the second frame would add another Recorder, whose Awake and
            // OnEnable would mix into the expected list.
            if (!spawned) {
                spawned = true;
                gameObject().AddComponent<Recorder>(journal, "late");
            }
        }
        bool spawned = false;
    };
    auto& spawner = world.CreateGameObject("S").AddComponent<Spawner>();
    spawner.journal = &journal;
    Frame();
    // The new component is awakened inside the running Update but sits out the LateUpdate of the
    // same frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"late.Start", "late.FixedUpdate", "late.Update", "late.LateUpdate"}));
}

} // namespace
