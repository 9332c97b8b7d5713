/*
 * Checks how save requests turn into provider calls and how each caller gets its answer. A request
 * goes to the save controller and either runs at once, as for container A, or waits in a batch
 * window, as for B, until RunFrames moves time on. Scripted providers record the calls they get
 * and can refuse, fail or hold back their completion. Recorder adds each result to reports as
 * key=true or key=false, events lists the raised notifications in order, and NoSaveStates confirms
 * that no save is still counted as running. The last two fixtures repeat parts of this with a zero
 * window and with the routine batcher.
 */
#include "tests/data/saving/SaveControllerFixture.h"

#include <gtest/gtest.h>

namespace {

using DataTesting::SaveControllerFixture;
using Velmora::Data::DataSaveController;
using Strings = std::vector<std::string>;

class DataSaveControllerTest : public SaveControllerFixture {};

TEST_F(DataSaveControllerTest, FivePropertySavesOfABatchingContainerBecomeOneGroupSaveAt33Milliseconds) {
    for (int i = 0; i < 5; ++i)
        (void)properties.GetProperty<int>("p" + std::to_string(i), i, "B");
    for (int i = 0; i < 5; ++i)
        saveController.SaveProperty("p" + std::to_string(i), false, Recorder());
    // Nothing may reach the provider yet: the window is still open after one frame and has ended
    // by the second.
    EXPECT_TRUE(scripted["B"]->calls.empty());
    frames.RunFrames(1); // 16.7 ms
    EXPECT_TRUE(scripted["B"]->calls.empty());
    frames.RunFrames(1); // 33.3 ms
    ASSERT_EQ(scripted["B"]->calls.size(), 1u);
    EXPECT_EQ(scripted["B"]->calls[0].kind, "properties");
    // Keys keep the order of the requests, and the callers are answered in that order too.
    EXPECT_EQ(scripted["B"]->calls[0].keys, (Strings{"p0", "p1", "p2", "p3", "p4"}));
    EXPECT_FALSE(scripted["B"]->calls[0].immediate);
    EXPECT_EQ(reports, (Strings{"p0=true", "p1=true", "p2=true", "p3=true", "p4=true"}));
    EXPECT_TRUE(NoSaveStates());
    // The window must not fire a second time once it has been emptied.
    frames.RunFrames(5);
    EXPECT_EQ(scripted["B"]->calls.size(), 1u);
}

TEST_F(DataSaveControllerTest, ContainerAndPropertyRequestsPendingTogetherCostOneContainerSave) {
    (void)properties.GetProperty<int>("p", 0, "B");
    saveController.SaveProperty("p", false, Recorder());
    saveController.SaveContainer("B", false, Recorder());
    frames.RunFrames(2);
    ASSERT_EQ(scripted["B"]->calls.size(), 1u);
    // A container save already covers the property, so no separate property call is made. Both
    // callers are answered from the one result.
    EXPECT_EQ(scripted["B"]->calls[0].kind, "all");
    EXPECT_EQ(reports, (Strings{"p=true", "B=true"}));
}

TEST_F(DataSaveControllerTest, AnImmediateRequestDuringAWindowSavesAtOnceAndTheWindowEndsEmpty) {
    (void)properties.GetProperty<int>("p", 0, "B");
    (void)properties.GetProperty<int>("q", 0, "B");
    saveController.SaveProperty("p", false, Recorder());
    saveController.SaveProperty("q", true, Recorder());
    ASSERT_EQ(scripted["B"]->calls.size(), 1u);
    // The immediate request for q takes the waiting p along, so p is not left for a window that
    // has lost its purpose.
    EXPECT_EQ(scripted["B"]->calls[0].keys, (Strings{"p", "q"}));
    EXPECT_TRUE(scripted["B"]->calls[0].immediate);
    EXPECT_EQ(reports, (Strings{"p=true", "q=true"}));
    frames.RunFrames(4);
    EXPECT_EQ(scripted["B"]->calls.size(), 1u);
    // The abandoned window ends by cancellation, which is logged once and causes no further save.
    EXPECT_EQ(log.Count("The batching task cancellation exception occured: 'A task was canceled.'"), 1u);
}

TEST_F(DataSaveControllerTest, ASecondContainerSaveWhileTheFirstSerializesRunsWhenTheFirstReports) {
    auto& a = *scripted["A"];
    // The provider keeps its completion until CompleteNext, which leaves the first save running
    // while more requests arrive.
    a.holdCompletions = true;
    saveController.SaveContainer("A", false, Recorder());
    saveController.SaveContainer("A", false, Recorder());
    saveController.SaveContainer("A", false, Recorder());
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_TRUE(saveController.IsSavingContainer("A"));
    frames.RunFrames(5); // no window: the held requests wait for the running save
    EXPECT_EQ(a.calls.size(), 1u);
    // Completing the first save starts the next one inside the same call, without a frame. The two
    // waiting requests share that second save, so three requests cost two calls.
    a.CompleteNext();
    EXPECT_EQ(reports, (Strings{"A=true"}));
    ASSERT_EQ(a.calls.size(), 2u);
    a.CompleteNext();
    EXPECT_EQ(reports, (Strings{"A=true", "A=true", "A=true"}));
    EXPECT_TRUE(NoSaveStates());
}

TEST_F(DataSaveControllerTest, SaveAllLeavesTheInternalContainerOutAndReportsOnceAfterTheBatchedOne) {
    std::vector<bool> results;
    // A is saved at once, but the combined result has to wait for B's window and is then reported
    // a single time.
    saveController.SaveAll(false, [&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(scripted["Internal"]->calls.empty());
    EXPECT_EQ(scripted["A"]->calls.size(), 1u);
    EXPECT_TRUE(scripted["B"]->calls.empty());
    EXPECT_TRUE(results.empty());
    frames.RunFrames(2);
    EXPECT_EQ(scripted["B"]->calls.size(), 1u);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(scripted["Internal"]->calls.empty());

    results.clear();
    // With an immediate request the result arrives before any frame runs. Internal is left out
    // here as well.
    saveController.SaveAll(true, [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(scripted["Internal"]->calls.empty());
}

TEST_F(DataSaveControllerTest, MovedPropertiesAreSavedDestinationFirstAndTheMoveIsClearedOnce) {
    (void)properties.GetProperty<int>("m", 1, "A");
    // Makes the record look as if it had been loaded from A, the place its old value must be
    // removed from after the move to B.
    properties.GetPropertyData("m")->LoadingDataContainerKey = "A";
    properties.MoveProperties("A", "B");
    ASSERT_EQ(properties.MovedProperties().size(), 1u);
    saveController.SaveContainer("B", false, Recorder());
    EXPECT_EQ(scripted["B"]->calls.size(), 0u); // B batches: the move runs when its window ends
    frames.RunFrames(2);
    EXPECT_EQ(scripted["B"]->calls.size(), 1u);
    EXPECT_EQ(scripted["A"]->calls.size(), 1u);
    // B is written before A, so a stop between the two leaves the value in both places and not in
    // neither. The last entry for B belongs to the request itself, which succeeds only after both
    // halves are done.
    EXPECT_EQ(events, (Strings{"WillSaveContainer:B", "SavingContainerSucceeded:B", "WillSaveContainer:A",
                               "SavingContainerSucceeded:A", "SavingContainerSucceeded:B"}));
    EXPECT_EQ(reports, (Strings{"B=true"}));
    EXPECT_TRUE(properties.MovedProperties().empty());
    EXPECT_TRUE(NoSaveStates());
}

TEST_F(DataSaveControllerTest, AMoveThatCannotSaveItsSourceStaysPendingAndReportsFailure) {
    (void)properties.GetProperty<int>("m", 1, "A");
    properties.GetPropertyData("m")->LoadingDataContainerKey = "A";
    properties.MoveProperties("A", "B");
    // The source refuses to save, so the move cannot finish. It has to stay in the list, or the
    // old value would remain in A with nothing left to clear it.
    scripted["A"]->canSave = false;
    saveController.SaveContainer("A", true, Recorder());
    EXPECT_EQ(reports, (Strings{"A=false"}));
    EXPECT_EQ(properties.MovedProperties().size(), 1u);
    EXPECT_TRUE(NoSaveStates());
    scripted["A"]->canSave = true;
    // A new request for A picks up the pending move and completes it.
    saveController.SaveContainer("A", true, Recorder());
    EXPECT_EQ(reports.back(), "A=true");
    EXPECT_TRUE(properties.MovedProperties().empty());
}

TEST_F(DataSaveControllerTest, AStoreFailureRaisesFailedThenDataSaveErrorAndReleasesEveryCounter) {
    auto& a = *scripted["A"];
    a.succeed = false;
    a.holdCompletions = true;
    saveController.SaveContainer("A", false, Recorder());
    EXPECT_TRUE(saveController.IsSavingContainer("A"));
    a.CompleteNext();
    // SavingContainerFailed comes before the general DataSaveError. The message is compared in
    // full, so new wording in the controller needs a change here.
    EXPECT_EQ(events, (Strings{"WillSaveContainer:A", "SavingContainerFailed:A",
                               "DataSaveError:DataService failed to save data container 'A' with error:\n"
                               "Save failed becase of provider error.."}));
    EXPECT_EQ(reports, (Strings{"A=false"}));
    EXPECT_TRUE(NoSaveStates());

    // A second call reaching the provider proves that the failed save released the container; a
    // counter left raised would hold this request back.
    a.succeed = true;
    a.holdCompletions = false;
    saveController.SaveContainer("A", false, Recorder());
    EXPECT_EQ(reports.back(), "A=true");
    EXPECT_EQ(a.calls.size(), 2u);
}

TEST_F(DataSaveControllerTest, FailedGroupAndSinglePropertySavesReportTheirOwnWay) {
    (void)properties.GetProperty<int>("single", 0, "A");
    (void)properties.GetProperty<int>("grouped", 0, "B");
    scripted["A"]->succeed = false;
    scripted["B"]->succeed = false;
    // A saves at once and B after its window, so the single failure is reported first. Only the
    // single save raises DataSaveError; the failed group raises SavingPropertyFailed for its
    // property.
    saveController.SaveProperty("single", false, Recorder());
    saveController.SaveProperty("grouped", false, Recorder());
    frames.RunFrames(2);
    EXPECT_EQ(reports, (Strings{"single=false", "grouped=false"}));
    EXPECT_EQ(log.Count("Set save status"), 2u); // the group only
    EXPECT_EQ(events, (Strings{"WillSaveProperty:single", "SavingPropertyFailed:single",
                               "DataSaveError:DataService failed to save property 'single' with error:\n"
                               "Save failed becase of provider error..",
                               "WillSaveProperty:grouped", "SavingPropertyFailed:grouped"}));
    EXPECT_TRUE(NoSaveStates());
}

// Covers an unknown property, a temporary one and an unknown container. The callback must still
// run with false, because a caller waiting for it would otherwise wait forever.
TEST_F(DataSaveControllerTest, RequestsThatNameNothingSaveableReportFalseWithTheirWarning) {
    (void)properties.GetTemporaryProperty<int>("temporary", 0);
    struct Case {
        std::string key;
        bool property;
        std::string logged;
    };
    for (const Case& c : std::vector<Case>{
             {"missing", true, "Property 'missing' not found."},
             {"temporary", true, "Property 'temporary' is a temporary property and as such cannot be saved."},
             {"Nowhere", false, "Unknown Data Container 'Nowhere'"},
         }) {
        reports.clear();
        if (c.property)
            saveController.SaveProperty(c.key, true, Recorder());
        else
            saveController.SaveContainer(c.key, true, Recorder());
        EXPECT_EQ(reports, (Strings{c.key + "=false"}));
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
}

TEST_F(DataSaveControllerTest, DeinitializeFlushesEveryPendingRequestImmediatelyAndOnce) {
    (void)properties.GetProperty<int>("p", 0, "B");
    // Leaves a property and a container request waiting in the same window. Deinitialize must
    // answer both with one immediate save, and the old window must not save again in later frames.
    saveController.SaveProperty("p", false, Recorder());
    saveController.SaveContainer("B", false, Recorder());
    saveController.Deinitialize();
    ASSERT_EQ(scripted["B"]->calls.size(), 1u);
    EXPECT_TRUE(scripted["B"]->calls[0].immediate);
    EXPECT_EQ(reports, (Strings{"p=true", "B=true"}));
    frames.RunFrames(4);
    EXPECT_EQ(scripted["B"]->calls.size(), 1u);
}

TEST_F(DataSaveControllerTest, AnUnknownBatcherNameIsAConfigurationError) {
    DataSaveController other(&properties, &controllers);
    // The batcher is found by its type name, so a wrong name shows only at run time and has to
    // throw. The line below uses the name with its namespace, whereas Initialize is given the
    // short form elsewhere.
    EXPECT_THROW((void)other.Initialize("Internal", "NoSuchBatcher"), Velmora::CoreException);
    EXPECT_NE(other.CreateSaveRequestBatcher("Velmora.Data.RoutineSaveRequestBatcher"), nullptr);
}

// Batch windows of other lengths and of the routine kind.
class ZeroWindowTest : public SaveControllerFixture {
protected:
    // GetParam and Duration are static because they are called before the base fixture is
    // constructed. This is a plain fixture, so GetParam here is not the one of a parameterized
    // test.
    ZeroWindowTest() : SaveControllerFixture(GetParam(), Duration()) {}
    static std::string GetParam() { return "TaskSaveRequestBatcher"; }
    static float Duration() { return 0.0f; }
};

TEST_F(ZeroWindowTest, AZeroOrNegativeWindowSavesTheRequestThatOpenedItAtOnce) {
    for (const float duration : {0.0f, -1.0f}) {
        config.dataContainers[1].saveBatchingDuration = duration;
        // A new controller is made for each duration, after the configuration has changed, so the
        // window length in use is the one under test.
        DataSaveController controller(&properties, &controllers);
        ASSERT_TRUE(controller.Initialize("Internal", "TaskSaveRequestBatcher"));
        scripted["B"]->calls.clear();
        reports.clear();
        controller.SaveContainer("B", false, Recorder());
        // The save has already happened when SaveContainer returns, with no frame run, and the
        // window that the request opened must be marked as closed again.
        EXPECT_EQ(scripted["B"]->calls.size(), 1u) << duration;
        EXPECT_EQ(reports, (Strings{"B=true"})) << duration;
        EXPECT_FALSE(controller.Batcher()->BatchInfo("B")->isBatchInProgress);
    }
}

class RoutineBatcherTest : public SaveControllerFixture {
protected:
    // Same zero length as above but with the routine batcher, which behaves differently: its
    // window ends on a frame.
    RoutineBatcherTest() : SaveControllerFixture("RoutineSaveRequestBatcher", 0.0f) {}
};

TEST_F(RoutineBatcherTest, AZeroWindowFlushesOnALaterFrameNeverInsideTheRequest) {
    (void)properties.GetProperty<int>("p", 0, "B");
    saveController.SaveProperty("p", false, Recorder());
    saveController.SaveProperty("p", false, Recorder());
    // Even with a length of zero the requests wait, so the second one can still join the first.
    // One save then answers both callers.
    EXPECT_TRUE(scripted["B"]->calls.empty());
    frames.RunFrames(2);
    ASSERT_EQ(scripted["B"]->calls.size(), 1u);
    EXPECT_EQ(reports, (Strings{"p=true", "p=true"}));
}

TEST_F(RoutineBatcherTest, AnImmediateRequestStopsTheWindowRoutine) {
    saveController.SaveContainer("B", false, Recorder());
    // The immediate request answers the waiting one with the same save. The frames that follow
    // show that the routine has stopped, since a live one would save B again.
    saveController.SaveContainer("B", true, Recorder());
    EXPECT_EQ(scripted["B"]->calls.size(), 1u);
    EXPECT_EQ(reports, (Strings{"B=true", "B=true"}));
    frames.RunFrames(3);
    EXPECT_EQ(scripted["B"]->calls.size(), 1u);
}

} // namespace
