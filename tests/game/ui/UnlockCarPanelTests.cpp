// The vehicle-unlock bar on its own, frame by frame: it waits, fills from the old to the new
// percentage, waits again, then reveals the vehicle at 100 or reports the unlock as failed.
#include "game/ui/UnlockCarPanel.h"

#include "game/GameController.h"
#include "game/records/PlayerConfig.h"
#include "game/ui/UIController.h"
#include "game/ui/VehicleStats.h"
#include "game/ui/WindowLinks.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace Game::UI {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class UnlockCarPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Start());
        ui = game.Controller()->uiController;
        Runtime::GameObject* built = Links::FromTemplate(ui->gameObject(), "Prefabs/UI/UnlockCarPanel", "UnlockCar");
        ASSERT_NE(built, nullptr);
        panel = built->GetComponent<UnlockCarPanel>();
        ASSERT_NE(panel, nullptr);
        if (Runtime::Transform* stats = built->transform().Find("Stats"))
            panel->vehicleStats = stats_ = VehicleStats::Create(stats->gameObject());
        ASSERT_NE(stats_, nullptr);
    }

    GameTesting::GameFixture game{GameTesting::SmallContent(), GameTesting::ResultWindowTemplates()};
    UIController* ui = nullptr;
    UnlockCarPanel* panel = nullptr;
    VehicleStats* stats_ = nullptr;
};

TEST_F(UnlockCarPanelTest, TheBarWaitsFillsInHalfASecondAndThenRevealsOrFails) {
    struct Case {
        int last, next;
        float fullWidth;
        bool unlocks;
    };
    // 80 to 100: full width 270 after 1 s (0.5 s wait, 0.5 s fill), the vehicle after another 0.5 s.
    const Case cases[] = {{80, 100, 270.0f, true}, {80, 95, 256.5f, false}, {0, 100, 270.0f, true}};
    const PlayerVehicleData& next = *game.Controller()->playerConfig->GetPlayerVehicle("car2");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.last) + " to " + std::to_string(c.next));
        int unlocked = 0, failed = 0;
        panel->SetInitialState(c.last, c.next, &next, ui);
        EXPECT_FLOAT_EQ(panel->progressBar->layout.sizeDelta.x, UnlockCarPanel::BarWidth(static_cast<float>(c.last)));
        EXPECT_EQ(stats_->healthTransform->scale, glm::vec2(0.0f));
        panel->SetProgress(c.last, c.next, [&unlocked] { ++unlocked; }, [&failed] { ++failed; });
        EXPECT_TRUE(panel->unknownCarObject->activeSelf());

        std::optional<double> movedAt, fullAt, doneAt;
        double now = 0.0;
        const float start = panel->progressBar->layout.sizeDelta.x;
        while (now < 2.0 && !doneAt) {
            game.host->RunFrames(1);
            now += kFrame;
            const float width = panel->progressBar->layout.sizeDelta.x;
            EXPECT_EQ(panel->progressBar->layout.sizeDelta.y, UnlockCarPanel::progressBarHeight);
            if (!movedAt && width != start)
                movedAt = now;
            if (!fullAt && std::abs(width - c.fullWidth) < 0.01f)
                fullAt = now;
            if (!doneAt && unlocked + failed > 0)
                doneAt = now;
        }
        ASSERT_TRUE(movedAt && fullAt && doneAt);
        // Each step within a frame of its time.
        EXPECT_NEAR(*movedAt, 0.5, 1.5 * kFrame);
        EXPECT_NEAR(*fullAt, 1.0, 1.5 * kFrame);
        EXPECT_NEAR(*doneAt, 1.5, 1.5 * kFrame);
        EXPECT_EQ(unlocked, c.unlocks ? 1 : 0);
        EXPECT_EQ(failed, c.unlocks ? 0 : 1);
        EXPECT_EQ(panel->unlockedCarImage->gameObject().activeSelf(), c.unlocks);
        EXPECT_EQ(panel->unknownCarObject->activeSelf(), !c.unlocks);
        // Revealed, the stats pop up one after another and settle at full size.
        game.host->RunFor(1.2);
        EXPECT_NEAR(stats_->fireRateTransform->scale.x, c.unlocks ? 1.0f : 0.0f, 0.01f);
    }
}

} // namespace
} // namespace Game::UI
