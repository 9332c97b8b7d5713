/*
 * Checks which events lead to a save without anyone asking for one, depending on the saving mode
 * of each container. Application pause and quit events and property changes reach the automatic
 * controller, which passes requests to the save controller; scripted providers record the
 * resulting calls, and the tests count them. Subscriptions are made by AttachSaveEvents, so modes
 * are set before it, and a later change of mode takes effect through UpdateConfigSettings.
 */
#include "data/saving/AutomaticSaveController.h"

#include "tests/data/saving/SaveControllerFixture.h"

#include <gtest/gtest.h>

namespace {

using Velmora::Data::AutomaticSaveController;
using Velmora::Data::SavingMode;

class AutomaticSaveControllerTest : public DataTesting::SaveControllerFixture {
protected:
    // Writes to the configuration only. A test that wants the new modes to act must attach or
    // update the controller afterwards.
    void SetModes(SavingMode a, SavingMode b) {
        config.dataContainers[0].savingMode = a;
        config.dataContainers[1].savingMode = b;
    }
    [[nodiscard]] std::size_t Saves(const std::string& key) const { return scripted.at(key)->calls.size(); }
    void Pause(bool pause) { host.ApplicationPause().Raise(pause); }
    void Quit() { host.ApplicationQuit().Raise(); }

    // Built from addresses of base fixture members, which are constructed before it and destroyed
    // after it.
    AutomaticSaveController automatic{&properties, &controllers, &saveController};
};

TEST_F(AutomaticSaveControllerTest, OnlyManualContainersSubscribeNothing) {
    SetModes(SavingMode::ManualOnly, SavingMode::ManualOnly);
    automatic.AttachSaveEvents();
    Pause(true);
    Quit();
    // The Internal container is counted too, so a save that slips past the two configured modes
    // would show.
    EXPECT_EQ(Saves("A") + Saves("B") + Saves("Internal"), 0u);
    EXPECT_EQ(log.Count("Attaching automatic save events"), 1u);
}

TEST_F(AutomaticSaveControllerTest, PauseSavesOnceResumeNothingQuitAgainImmediately) {
    SetModes(SavingMode::Minimal, SavingMode::ManualOnly);
    automatic.AttachSaveEvents();
    Pause(true);
    ASSERT_EQ(Saves("A"), 1u);
    // The pause save must not wait for a batch window, as no further frame may run once the
    // application is paused.
    EXPECT_TRUE(scripted["A"]->calls[0].immediate);
    Pause(false);
    EXPECT_EQ(Saves("A"), 1u);
    Quit();
    EXPECT_EQ(Saves("A"), 2u);
    EXPECT_EQ(Saves("B") + Saves("Internal"), 0u);
    automatic.DetachSaveEvents();
    Pause(true);
    EXPECT_EQ(Saves("A"), 2u);
}

TEST_F(AutomaticSaveControllerTest, AnEagerContainerSavesEachPropertyOnCreationAndChangeUntilRemoved) {
    SetModes(SavingMode::Aggresive, SavingMode::ManualOnly);
    (void)properties.GetProperty<int>("early", 0, "A");
    automatic.AttachSaveEvents();
    auto cell = properties.GetProperty<int>("score", 1, "A");
    ASSERT_EQ(Saves("A"), 1u);
    EXPECT_EQ(scripted["A"]->calls[0].kind, "property");
    EXPECT_EQ(scripted["A"]->calls[0].keys, std::vector<std::string>{"score"});
    cell->Value(2);
    cell->Value(3);
    properties.GetProperty<int>("early", 0, "A")->Value(5);
    // One save for creating score, two for its changes and one for the change of early make 4.
    EXPECT_EQ(Saves("A"), 4u);
    EXPECT_EQ(scripted["A"]->calls.back().keys, std::vector<std::string>{"early"});
    ASSERT_TRUE(properties.RemoveProperty("score"));
    // The cell outlives the removal because the test holds it; changing it must no longer cause a
    // save.
    cell->Value(4);
    EXPECT_EQ(Saves("A"), 4u);
    (void)properties.GetProperty<int>("elsewhere", 0, "B");
    EXPECT_EQ(Saves("B"), 0u);
    Pause(true);
    EXPECT_EQ(scripted["A"]->calls.back().kind, "all");
}

TEST_F(AutomaticSaveControllerTest, AnOutsideUpdateOfTheModesReattaches) {
    struct Case {
        SavingMode before;
        SavingMode after;
        std::size_t savesOnPause;
        std::size_t savesOnChange;
    };
    for (const Case& c : std::vector<Case>{{SavingMode::ManualOnly, SavingMode::Minimal, 1, 0},
                                           {SavingMode::Minimal, SavingMode::ManualOnly, 0, 0},
                                           {SavingMode::Aggresive, SavingMode::Minimal, 1, 0},
                                           {SavingMode::Minimal, SavingMode::Aggresive, 1, 1}}) {
        SetModes(c.before, SavingMode::ManualOnly);
        // Drops the subscriptions left by the previous row, which would otherwise add to the
        // counts.
        automatic.DetachSaveEvents();
        automatic.AttachSaveEvents();
        auto cell = properties.GetProperty<int>("value", 0, "A");
        SetModes(c.after, SavingMode::ManualOnly);
        automatic.UpdateConfigSettings();
        // Clears saves made while setting up, so that only the next change is counted.
        scripted["A"]->calls.clear();
        // The cell is shared by the rows, so adding one makes sure that the value really changes
        // each time.
        cell->Value(cell->Value() + 1);
        EXPECT_EQ(Saves("A"), c.savesOnChange);
        scripted["A"]->calls.clear();
        Pause(true);
        EXPECT_EQ(Saves("A"), c.savesOnPause);
    }
}

TEST_F(AutomaticSaveControllerTest, FlushWritesBatchedRequestsThenTheStoreOnce) {
    SetModes(SavingMode::ManualOnly, SavingMode::ManualOnly);
    int storeSaves = 0;
    // The check sits inside the callback because order is the point: flushing the store before the
    // batched save would leave that save out.
    automatic.StoreFlush = [&] {
        EXPECT_EQ(Saves("B"), 1u) << "the batched save comes first";
        ++storeSaves;
    };
    (void)properties.GetProperty<int>("lastOnline", 0, "B");
    saveController.SaveProperty("lastOnline", false, Recorder());
    EXPECT_EQ(Saves("B"), 0u);
    automatic.FlushPendingSaves();
    EXPECT_EQ(storeSaves, 1);
    ASSERT_EQ(Saves("B"), 1u);
    // The request was not immediate, but the flush turns it into an immediate save, with no frame
    // run.
    EXPECT_TRUE(scripted["B"]->calls[0].immediate);
    EXPECT_EQ(reports, std::vector<std::string>{"lastOnline=true"});
}

} // namespace
