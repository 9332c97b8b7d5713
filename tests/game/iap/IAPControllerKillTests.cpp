/*
 * Forks a child that buys a vehicle in a data folder of its own and kills itself with SIGKILL at a
 * chosen step of the purchase; the parent then starts the game again on that folder. The folder is
 * all that carries over: saved game, ledger and the store's file. Each of the three moments must
 * lead to the same end, one acknowledged store entry, one ledger hash and the car owned. What
 * differs is the selected vehicle and whether the restarted game still has to acknowledge.
 */
#include "tests/game/iap/IapGame.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace GameTesting {
namespace {

using Game::IAP::IAPController;

enum class KillPoint { AfterReport, AfterGrantSaved, AfterAcknowledge };

// The child: a game that buys the premium vehicle and is killed (SIGKILL, by itself, at the exact
// moment) at `point`. It never returns: exit code 3 when the moment never came.
[[noreturn]] void PlayAndDie(const std::filesystem::path& data, KillPoint point) {
    // The store never answers the acknowledgement when the kill must come while it is held.
    IapGame game(point == KillPoint::AfterGrantSaved ? R"("acknowledge": {"delay": null})" : "", false, data);
    std::optional<bool> started;
    Velmora::Core::Initialize([&started](bool ok) { started = ok; });
    if (started != true)
        _exit(2);
    // Subscribed before the controller: the report has reached the game, nothing is granted yet.
    Velmora::ScopedConnection report;
    if (point == KillPoint::AfterReport)
        if (auto* service = Velmora::Core::GetService<Velmora::InAppPurchases::IInAppPurchasesService>())
            report = service->PurchaseUpdated().Add(
                [](const std::shared_ptr<Velmora::InAppPurchases::IPurchase>& p) {
                    // SIGKILL cannot be caught, so no destructor or exit handler runs and only
                    // what was already written out survives.
                    if (p->State() == Velmora::InAppPurchases::PurchaseState::Succeeded)
                        kill(getpid(), SIGKILL);
                });
    game.game.LoadGameScene();
    if (!game.game.host->RunUntil(
            [&game] { return game.game.Controller() && game.game.Controller()->IsStarted(); }, 200))
        _exit(2);
    game.Frames(10);
    game.Iap().BuyProductId("vehicle_car4");
    for (int frame = 0; frame < 600; ++frame) {
        game.Frames(1);
        const auto entries = game.store->Entries();
        const bool bought = entries.size() == 1;
        // Checked after each single frame. AfterReport stays false here because the handler above
        // kills from inside the report itself.
        const bool due = point == KillPoint::AfterGrantSaved    ? bought && game.Calls("acknowledge") == 1
                         : point == KillPoint::AfterAcknowledge ? bought && entries[0].acknowledged
                                                                : false;
        if (due)
            kill(getpid(), SIGKILL);
    }
    // _exit skips the exit handlers and static destructors that fork copied from the test process.
    _exit(3);
}

TEST(IAPControllerKill, ABuyKilledAtAnyMomentIsOwnedOnceAfterTheRestart) {
    const struct {
        KillPoint point;
        const char* name;
        const char* selection; // what the record held when the process died
        // A purchase killed before its acknowledgement got through leaves one call for the
        // restarted game, otherwise none. Killed before the grant, the car comes back through the
        // launch's restore, which leaves "car1" selected.
        std::size_t acknowledgesAfter;
    } cases[] = {{KillPoint::AfterReport, "after the purchase report", "car1", 1},
                 {KillPoint::AfterGrantSaved, "after the grant's save, the acknowledgement held", "car4", 1},
                 {KillPoint::AfterAcknowledge, "after the acknowledgement", "car4", 0}};
    for (const auto& c : cases) {
        Testing::TempDir data;
        std::filesystem::create_directories(data / "data");
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0)
            PlayAndDie(data.Path(), c.point);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The message shows the child's exit code: 2 means the game did not start, 3 that the
        // moment never came, -1 that another signal ended it.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << c.name << ": the child ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        IapGame game({}, false, data.Path());
        ASSERT_TRUE(game.game.Start()) << c.name;
        game.Frames(20);
        const auto& save = game.game.Save();
        EXPECT_NE(std::find(save.unlockedVehicles.begin(), save.unlockedVehicles.end(), "car4"),
                  save.unlockedVehicles.end())
            << c.name;
        EXPECT_TRUE(save.noAdsIAPBought) << c.name;
        EXPECT_EQ(save.currentVehicleId, c.selection) << c.name;
        const auto entries = game.store->Entries();
        ASSERT_EQ(entries.size(), 1U) << c.name;
        EXPECT_TRUE(entries[0].acknowledged) << c.name;
        EXPECT_EQ(game.Iap().Ledger(),
                  std::vector<std::string>{IAPController::TokenHash(entries[0].purchaseToken)})
            << c.name;
        // The call log lives in each process's memory, so the child's own call is not counted
        // here.
        EXPECT_EQ(game.Calls("acknowledge"), c.acknowledgesAfter) << c.name;
        EXPECT_TRUE(NativePlugins::PluginSimulation::Current()
                        .CallLog(NativePlugins::IInAppPurchasesPlugin::ClassName, "AcknowledgeFailed")
                        .empty())
            << c.name;
        EXPECT_EQ(game.MessageShown(), "") << c.name;
    }
}

} // namespace
} // namespace GameTesting
