/*
 * Drives the aim input of a started level's HUD and checks where the crosshair ends up, what point
 * it reports and which look it wears. Most tests call the pointer handlers directly; one sends a
 * finger through the host's event system. Marker positions are offsets from the screen's centre
 * while reported points are screen pixels, so the layout has to be refreshed after the marker
 * moves and before the aim point is read.
 */
#include "tests/game/ui/HudFixture.h"

#include <gtest/gtest.h>

namespace {

using Game::CameraType;
using Game::UI::GameInput;
using HudTesting::HudFixture;
using Runtime::UI::PointerEventData;

// The shipped display's aim input over the whole 1080 x 1920 screen: the input area's centre is
// the screen's (540, 960), the crosshair starts 200 above it.
class GameInputTest : public testing::Test {
protected:
    GameInputTest() {
        f.StartLevel();
        input = f.hud->input;
        // Front has two variants, Left an empty list and Back no entry, which covers the ways a
        // lookup can turn out. A factor f puts the lower limit at f * 480 above the centre.
        input->cameraVariantsInputRanges = {{CameraType::Front, {1.0f, 0.5f}}, {CameraType::Left, {}}};
    }
    PointerEventData At(glm::vec2 screen) {
        PointerEventData event;
        event.position = screen;
        return event;
    }
    // A press at `from` and a drag to `to`, in screen pixels.
    void Drag(glm::vec2 from, glm::vec2 to) {
        // The press comes first so that the drag is measured from it. OnPointerUp isn't called:
        // ending the drag has to clear the dragging flag by itself.
        auto down = At(from);
        input->OnPointerDown(down);
        input->OnBeginDrag(down);
        auto move = At(to);
        input->OnDrag(move);
        input->OnEndDrag(move);
        f.LayOut();
    }
    glm::vec2 Marker() const { return input->marker->layout.anchoredPosition; }

    // Owns the HUD that `input` points into.
    HudFixture f;
    GameInput* input = nullptr;
};

TEST_F(GameInputTest, DragsMoveTheCrosshairTwiceAsFarInsideTheViewsLimits) {
    // Drags are doubled, then clamped: 530 + 2 * 10 = 550 stops at 540, and 600 - 2 * 400 = -200
    // stops at 480 with factor 1. The overshoot isn't remembered, so 10 back from the edge gives
    // 520 straight away.
    const struct {
        const char* name;
        CameraType view;
        int variant;
        glm::vec2 start;
        glm::vec2 drag;
        glm::vec2 expected;
    } cases[] = {
        {"10 right moves 20", CameraType::Front, 0, {0, 600}, {10, 0}, {20, 600}},
        {"stops at the right edge", CameraType::Front, 0, {530, 600}, {10, 0}, {540, 600}},
        {"further right does nothing", CameraType::Front, 0, {540, 600}, {50, 0}, {540, 600}},
        {"a left drag comes back at once", CameraType::Front, 0, {540, 600}, {-10, 0}, {520, 600}},
        {"left edge", CameraType::Front, 0, {-500, 600}, {-100, 0}, {-540, 600}},
        {"the top is half the height", CameraType::Front, 0, {0, 900}, {0, 100}, {0, 960}},
        {"factor 1: a quarter of the height up", CameraType::Front, 0, {0, 600}, {0, -400}, {0, 480}},
        {"factor 0.5", CameraType::Front, 1, {0, 600}, {0, -400}, {0, 240}},
        {"variant past the end reads the first", CameraType::Front, 7, {0, 600}, {0, -400}, {0, 480}},
        {"no entry: down to the centre line", CameraType::Back, 0, {0, 600}, {0, -400}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input->CameraTypeChanged(c.view, c.variant);
        input->marker->layout.anchoredPosition = c.start;
        f.LayOut();
        // The drag starts away from the crosshair, which shows that only the finger's movement
        // counts.
        Drag({300, 300}, glm::vec2(300, 300) + c.drag);
        EXPECT_EQ(Marker(), c.expected);
        // The aim point is the crosshair's new screen position.
        EXPECT_EQ(input->GetCurrentPoint(), glm::vec3(glm::vec2(540, 960) + c.expected, 0.0f));
        EXPECT_FALSE(input->dragging);
    }
}

TEST_F(GameInputTest, AnEmptyListOrANegativeVariantReadsFactorZeroWithAnError) {
    for (const auto& [view, variant] : {std::pair{CameraType::Left, 0}, std::pair{CameraType::Front, -1}}) {
        // Going back to a factor of 1 first proves that the zero comes from the bad lookup and
        // isn't left over from the previous pass.
        input->CameraTypeChanged(CameraType::Front, 0);
        ASSERT_EQ(input->currentClampPosition, 1.0f);
        input->CameraTypeChanged(view, variant);
        EXPECT_EQ(input->currentClampPosition, 0.0f);
    }
    EXPECT_EQ(f.log.Count("The aim input has no lower limit for camera view"), 2u);
}

TEST_F(GameInputTest, APressWithoutADragLeavesTheCrosshairButReportsTheFinger) {
    std::vector<glm::vec3> pressed;
    auto connection = input->PointerDown.Add([&](glm::vec3 at) { pressed.push_back(at); });
    input->marker->layout.anchoredPosition = {100, 300};
    f.LayOut();
    auto down = At({200, 1500});
    input->OnPointerDown(down);
    EXPECT_TRUE(input->dragging);
    EXPECT_EQ(Marker(), glm::vec2(100, 300));
    // The aim point stays with the crosshair, (540 + 100, 960 + 300), while the event below
    // carries the finger's own position.
    EXPECT_EQ(input->GetCurrentPoint(), glm::vec3(640, 1260, 0));
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], glm::vec3(200, 1500, 0));
    input->OnPointerUp(down);
    EXPECT_FALSE(input->dragging);
    // The next touch goes on from where the crosshair was left.
    Drag({200, 1500}, {230, 1500});
    // 30 pixels of drag add 60 to the old 100; the crosshair doesn't jump to the new touch.
    EXPECT_EQ(Marker(), glm::vec2(160, 300));
}

TEST_F(GameInputTest, TheEventSystemsFingerDragsTheCrosshair) {
    f.host.PointerDown({300, 300});
    f.Frames();
    EXPECT_TRUE(input->dragging);
    // Small steps with a frame after each let the event system see a continuous drag.
    for (int x = 320; x <= 400; x += 20) {
        f.host.PointerMove({x, 300});
        f.Frames();
    }
    f.host.PointerUp({400, 300});
    f.Frames();
    EXPECT_FALSE(input->dragging);
    // The drag begins past the threshold; from there on every pixel counts twice.
    EXPECT_GT(Marker().x, 100.0f);
    // 200 is twice the full 100 pixels of travel, reached only if the threshold swallows none of
    // it.
    EXPECT_LE(Marker().x, 200.0f);
    EXPECT_EQ(Marker().y, 200.0f);
}

TEST_F(GameInputTest, LooksFollowTheWeaponAndResetAtLevelStart) {
    auto* frame = input->markerImages.at(0).Get();
    ASSERT_NE(frame, nullptr);
    const struct {
        const char* weapon;
        const char* look;
    } cases[] = {{"Mossberg500", "crosshairWide"}, {"Tesla", "crosshairClose"}, {"Flamethrower", "crosshairClose"},
                 {"ak", "crosshair"}, {"", "crosshair"}};
    // Names without a look of their own, such as "ak", get the plain crosshair.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weapon);
        f.hud->OnWeaponSwitched(c.weapon, 1, 2);
        ASSERT_TRUE(frame->sprite.has_value());
        EXPECT_EQ(frame->sprite->name, c.look);
        // The frame is resized along with the sprite, so a wide look isn't squeezed into the
        // previous one's size.
        EXPECT_EQ(Runtime::UI::RectOf(frame->gameObject()).layout.sizeDelta, frame->sprite->size);
    }
    // The loop ends on the plain crosshair, so a different look and position are set first;
    // otherwise the reset checks could pass without a reset.
    f.hud->OnWeaponSwitched("Mossberg500", 1, 2);
    input->marker->layout.anchoredPosition = {300, 700};
    f.StartLevel();
    EXPECT_EQ(Marker(), glm::vec2(0, 200));
    EXPECT_EQ(frame->sprite->name, "crosshair");
}

} // namespace
