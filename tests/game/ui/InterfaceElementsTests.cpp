/*
 * Drives the small interface elements without a window: the button, the scroll views, the bump
 * animation, the canvas scaler, the safe area, the fading of list entries and the frame rate text.
 * Most tests build a Scene, lay boxes out at known pixel positions, send pointer events through
 * its event system or call the component directly, and then compare scales, positions or counters.
 * Time moves only where a test steps the tween engine, the snap or the clock itself, so the
 * effects of a press and of the animation after it can be checked apart. Tests that change the
 * current device put a default one back.
 */
#include "game/ui/CustomButton.h"
#include "game/ui/Elements.h"

#include "runtime/objects/World.h"
#include "runtime/platform/Device.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Game::UI {
namespace {

using Runtime::GameObject;
using Runtime::PointerPhase;
using namespace Runtime::UI;

// An 800 x 600 canvas; objects laid out in canvas pixels from the bottom left.
struct Scene {
    Scene() {
        canvas = &root.AddComponent<Canvas>();
        canvas->SetScreen({800, 600});
    }
    // Zeros in the first three layout entries leave the fourth as the corner, measured from the
    // parent's bottom left, and the fifth as the size. Nested boxes therefore add up: a box at
    // {100, 100} inside one at {100, 100} starts at 200, 200 on the canvas.
    GameObject& Box(GameObject& parent, const std::string& name, glm::vec2 min, glm::vec2 max) {
        GameObject& object = CreateUiObject(parent, name);
        RectOf(object).layout = {{0, 0}, {0, 0}, {0, 0}, min, max - min};
        object.AddComponent<Image>();
        return object;
    }
    void Press(glm::vec2 p) { events.Pointer(PointerPhase::Down, 0, p); }
    void Move(glm::vec2 p) { events.Pointer(PointerPhase::Move, 0, p); }
    void Release(glm::vec2 p) { events.Pointer(PointerPhase::Up, 0, p); }
    void Tween(float seconds) {
        // Whole steps of 1/60 s: 0.2 s makes 12 of them and 0.1 s makes 6. The small slack keeps a
        // sum that falls just short through float rounding from adding one more step.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 1.0f / 60.0f)
            tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
    }

    // The order of these members matters: `root` and `events` are created in `world` by their
    // initializers, so it must come before them. The tween engine comes first and is therefore
    // destroyed last, after the world and its components.
    Runtime::TweenEngine tweens;
    Runtime::World world;
    GameObject& root = CreateUiObject(world, "Canvas");
    EventSystem& events = world.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    Canvas* canvas = nullptr;
};

// A 200 x 100 button centred on 400, 300 that scales its own rectangle. The click listener
// captures `this`, so the scene has to stay where it was built.
struct ButtonScene : Scene {
    ButtonScene() {
        GameObject& object = Box(root, "Button", {300, 250}, {500, 350});
        button = &object.AddComponent<CustomButton>();
        button->animationTransform = Runtime::Ref<RectTransform>(&RectOf(object));
        button->onClick.Add([this] { ++clicks; });
    }
    [[nodiscard]] float Scale() const { return button->animationTransform.Get()->scale.x; }
    CustomButton* button = nullptr;
    int clicks = 0;
};

TEST(CustomButtonTest, APressShrinksItAndAClickPopsItBack) {
    ButtonScene scene;
    scene.Press({400, 300});
    EXPECT_TRUE(scene.button->pressed);
    scene.Tween(0.2f);
    EXPECT_NEAR(scene.Scale(), 0.95f, 1e-4f);
    scene.Release({400, 300});
    EXPECT_EQ(scene.clicks, 1);
    EXPECT_FALSE(scene.button->pressed);
    // The release has not advanced the tweens, so the button still has its pressed size; the pop
    // plays in the steps that follow.
    EXPECT_NEAR(scene.Scale(), 0.95f, 1e-4f);
    scene.Tween(0.1f);
    // Out-back with overshoot 8 passes beyond full size before settling.
    EXPECT_GT(scene.Scale(), 1.0f);
    scene.Tween(0.1f);
    EXPECT_NEAR(scene.Scale(), 1.0f, 1e-4f);
}

TEST(CustomButtonTest, DraggedOffAndBackItShrinksAgainAndReleasedOutsideItDoesNotClick) {
    ButtonScene scene;
    scene.Press({400, 300});
    scene.Tween(0.2f);
    // The button ends at x = 500, so 700 is well outside it while the pointer is still held down.
    scene.Move({700, 300});
    EXPECT_FALSE(scene.button->inside);
    // Compared exactly and without a tween step: leaving restores the full size at once instead of
    // animating to it.
    EXPECT_EQ(scene.Scale(), 1.0f);
    scene.Move({410, 300});
    EXPECT_TRUE(scene.button->inside);
    scene.Tween(0.2f);
    EXPECT_NEAR(scene.Scale(), 0.95f, 1e-4f);
    scene.Move({700, 300});
    scene.Release({700, 300});
    EXPECT_EQ(scene.clicks, 0);
}

TEST(CustomButtonTest, DraggedInsideAScrollViewItScrollsTheViewAndDoesNotClick) {
    Scene scene;
    GameObject& view = scene.Box(scene.root, "List", {100, 100}, {700, 500});
    auto& scroll = view.AddComponent<ScrollRect>();
    scroll.horizontal = false;
    scroll.inertia = false;
    // The content is 800 high in a view 400 high and starts 400 below it, so the two top edges
    // meet and there is room to scroll upwards.
    GameObject& content = scene.Box(view, "Content", {0, -400}, {600, 400});
    scroll.content = Runtime::Ref<RectTransform>(&RectOf(content));
    GameObject& entry = scene.Box(content, "Entry", {200, 350}, {400, 450});
    auto& button = entry.AddComponent<CustomButton>();
    int clicks = 0;
    button.onClick.Add([&clicks] { ++clicks; });
    button.CacheHandlers();
    // Kept as a starting value because the check is on the distance moved: the pointer travels 100
    // units up, and more than 50 of them must reach the content.
    const float before = RectOf(content).layout.anchoredPosition.y;
    scene.Press({400, 300});
    for (float y = 300; y <= 400; y += 20)
        scene.Move({400, y});
    scene.Release({400, 400});
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(RectOf(content).layout.anchoredPosition.y, before + 50.0f);
}

// --- Scroll views ----------------------------------------------------------------------------------

class CountingHandler final : public Runtime::Cloneable<CountingHandler>, public IBeginScrollHandler {
public:
    void OnBeginScrollHandler() override { ++count; }
    int count = 0;
};

// Makes an event with just the two positions, to be passed straight to the drag methods. This
// bypasses the event system, so the distances tested are those the scroll view itself measures
// from the press.
PointerEventData DragAt(glm::vec2 press, glm::vec2 at) {
    PointerEventData event;
    event.pressPosition = press;
    event.position = at;
    return event;
}

TEST(ScrollRectWithTresholdTest, ItMovesOnlyPastTheThresholdAndNotifiesOnce) {
    Scene scene;
    GameObject& view = scene.Box(scene.root, "List", {100, 100}, {700, 500});
    auto& scroll = view.AddComponent<ScrollRectWithTreshold>();
    scroll.horizontal = false;
    GameObject& content = scene.Box(view, "Content", {0, -400}, {600, 400});
    scroll.content = Runtime::Ref<RectTransform>(&RectOf(content));
    auto& handler = scene.Box(content, "Entry", {0, 0}, {10, 10}).AddComponent<CountingHandler>();
    // Collects the handlers found below the view, so it has to run after the entry with its
    // handler has been added.
    scroll.CacheHandlers();
    ASSERT_EQ(scroll.childsBeginScrollHandlers.size(), 1u);
    // Registering a handler that is already in the list must leave one entry, or it would be
    // notified twice per scroll.
    scroll.RegisterBeginScrollHandler(&handler);
    ASSERT_EQ(scroll.childsBeginScrollHandlers.size(), 1u);
    (void)Canvas::LayoutAll(scene.world, {800, 600});

    const glm::vec2 press{400, 300};
    auto begin = DragAt(press, press);
    scroll.OnBeginDrag(begin);
    const glm::vec2 start = RectOf(content).layout.anchoredPosition;
    // Nine units must do nothing and eleven must start the scroll, which places the threshold
    // between the two.
    auto nine = DragAt(press, press + glm::vec2(0, 9));
    scroll.OnDrag(nine);
    EXPECT_FALSE(scroll.Dragging());
    EXPECT_EQ(RectOf(content).layout.anchoredPosition, start);
    EXPECT_EQ(handler.count, 0);
    auto eleven = DragAt(press, press + glm::vec2(0, 11));
    scroll.OnDrag(eleven);
    EXPECT_TRUE(scroll.Dragging());
    EXPECT_EQ(handler.count, 1);
    auto further = DragAt(press, press + glm::vec2(0, 41));
    scroll.OnDrag(further);
    // The scroll starts at the 11-unit point, so the content follows the 30 units after it.
    EXPECT_NEAR(RectOf(content).layout.anchoredPosition.y - start.y, 30.0f, 1e-3f);
    // The notice belongs to the start of the scroll, so a later move in the same drag does not
    // repeat it.
    EXPECT_EQ(handler.count, 1);
    scroll.OnEndDrag(further);
    EXPECT_FALSE(scroll.Dragging());
}

TEST(NestedScrollRectTest, ADragAcrossItsDirectionScrollsTheOuterView) {
    Scene scene;
    GameObject& outerView = scene.Box(scene.root, "Pages", {0, 0}, {800, 600});
    auto& outer = outerView.AddComponent<ScrollRect>();
    outer.vertical = false;
    // Without inertia the content stays where the release leaves it, which lets the positions
    // below be compared exactly.
    outer.inertia = false;
    GameObject& outerContent = scene.Box(outerView, "Content", {0, 0}, {2400, 600});
    outer.content = Runtime::Ref<RectTransform>(&RectOf(outerContent));
    GameObject& innerView = scene.Box(outerContent, "List", {100, 100}, {700, 500});
    auto& inner = innerView.AddComponent<NestedScrollRect>();
    inner.horizontal = false;
    inner.inertia = false;
    GameObject& innerContent = scene.Box(innerView, "Content", {0, -400}, {600, 400});
    inner.content = Runtime::Ref<RectTransform>(&RectOf(innerContent));
    // Looks for a drag handler among the parents, so the list must already sit inside the pages.
    // The found handler is the one that receives drags across the list's own direction.
    inner.CacheHandlers();
    ASSERT_EQ(inner.parentDragHandler, static_cast<IDragHandler*>(&outer));

    const glm::vec2 innerStart = RectOf(innerContent).layout.anchoredPosition;
    const glm::vec2 outerStart = RectOf(outerContent).layout.anchoredPosition;
    // The pointer goes 200 units left with y held at 302, so the drag is clearly horizontal, which
    // the inner list does not scroll.
    scene.Press({400, 300});
    for (float x = 400; x >= 200; x -= 20)
        scene.Move({x, 302});
    scene.Release({200, 302});
    EXPECT_LT(RectOf(outerContent).layout.anchoredPosition.x, outerStart.x - 100.0f);
    EXPECT_EQ(RectOf(innerContent).layout.anchoredPosition, innerStart);

    // Along its own direction the inner list scrolls and the pages stay.
    const glm::vec2 pagesAt = RectOf(outerContent).layout.anchoredPosition;
    // The list has moved left with the pages, by no more than the 200 units dragged, so its right
    // edge is still at 500 or beyond and a press at x = 400 lands on it.
    scene.Press({400, 300});
    for (float y = 300; y <= 420; y += 20)
        scene.Move({401, y});
    scene.Release({401, 420});
    EXPECT_GT(RectOf(innerContent).layout.anchoredPosition.y, innerStart.y + 50.0f);
    EXPECT_EQ(RectOf(outerContent).layout.anchoredPosition, pagesAt);
}

// Pages 800 wide stand side by side, so page n is in view when the content is at x = -800 * n.
// With zero pages the content keeps the width of one page but has no children.
struct SnapScene : Scene {
    explicit SnapScene(int pages) {
        GameObject& view = Box(root, "Pages", {0, 0}, {800, 600});
        snap = &view.AddComponent<ScrollSnapRect>();
        snap->vertical = false;
        snap->inertia = false;
        snap->pageSize = {800, 600};
        content = &Box(view, "Content", {0, 0}, {800.0f * static_cast<float>(std::max(pages, 1)), 600});
        snap->content = Runtime::Ref<RectTransform>(&RectOf(*content));
        for (int i = 0; i < pages; ++i)
            Box(*content, "Page" + std::to_string(i), {800.0f * i, 0}, {800.0f * (i + 1), 600});
        // Added before Initialize, because a notice sent during it would otherwise be missed; the
        // first test expects page 0 as the first entry.
        snap->PageChanged.Add([this](int page) { changes.push_back(page); });
        snap->Initialize();
        (void)Canvas::LayoutAll(world, {800, 600});
    }
    [[nodiscard]] float X() const { return RectOf(*content).layout.anchoredPosition.x; }
    void Settle() {
        // At most 300 steps of 1/60 s, or 5 s. A snap that never finishes thus fails the next
        // position check instead of hanging the test.
        for (int i = 0; i < 300 && snap->IsSnapping(); ++i)
            snap->Step(1.0f / 60.0f);
    }
    ScrollSnapRect* snap = nullptr;
    GameObject* content = nullptr;
    std::vector<int> changes;
};

TEST(ScrollSnapRectTest, AReleaseSnapsToTheNearestPageAndAFastSwipeToTheNext) {
    SnapScene scene(3);
    ASSERT_EQ(scene.snap->PageCount(), 3);
    EXPECT_EQ(scene.snap->CurrentPage(), 0);

    // A slow drag of 500 units left ends nearest page 1.
    scene.Press({700, 300});
    for (float x = 700; x >= 200; x -= 50) {
        scene.Move({x, 300});
        scene.tweens.Update(0.0f, 0.0f);
    }
    // Moves the clock on between press and release, so the drag is not taken for a fast swipe and
    // the nearest page decides: at about -500 the content is some 300 from page 1 and 500 from
    // page 0.
    Runtime::Time::BeginFrame(1.0);
    scene.Release({200, 300});
    EXPECT_EQ(scene.snap->CurrentPage(), 1);
    scene.Settle();
    EXPECT_EQ(scene.X(), -800.0f);

    scene.snap->SetPage(1);
    EXPECT_EQ(scene.X(), -800.0f);
    EXPECT_EQ(scene.snap->GetNearestPage(), 1);
    scene.snap->NextScreen();
    scene.Settle();
    EXPECT_EQ(scene.X(), -1600.0f);
    // Page 2 is the last, so a further step forward must stay there rather than wrap or run past
    // the end.
    scene.snap->NextScreen();
    EXPECT_EQ(scene.snap->CurrentPage(), 2);
    scene.snap->PreviousScreen();
    scene.Settle();
    EXPECT_EQ(scene.snap->CurrentPage(), 1);
    EXPECT_EQ(scene.changes.front(), 0);
}

TEST(ScrollSnapRectTest, AFastShortSwipeGoesToTheNextPage) {
    SnapScene scene(3);
    // 150 units in one instant: under the time limit and over the distance, not nearest page 1.
    scene.Press({500, 300});
    // Five moves, from 490 down to 350. The content is then no more than 150 from page 0 and at
    // least 650 from page 1, so distance alone would go back to page 0. The clock is not advanced
    // before the release.
    for (float x = 490; x >= 350; x -= 35)
        scene.Move({x, 300});
    scene.Release({350, 300});
    EXPECT_EQ(scene.snap->CurrentPage(), 1);
    scene.Settle();
    EXPECT_EQ(scene.X(), -800.0f);
}

TEST(ScrollSnapRectTest, WithoutPagesNothingChanges) {
    SnapScene scene(0);
    EXPECT_EQ(scene.snap->PageCount(), 0);
    const float before = scene.X();
    // Neither index exists here, and the steps have nowhere to go; all four calls must return
    // without moving the content or reporting a page.
    scene.snap->SetPage(2);
    scene.snap->LerpToPage(1);
    scene.snap->NextScreen();
    scene.snap->PreviousScreen();
    scene.Settle();
    EXPECT_EQ(scene.snap->GetNearestPage(), 0);
    EXPECT_EQ(scene.X(), before);
    EXPECT_TRUE(scene.changes.empty());
    // The release after a drag also chooses a page, so that path is checked with an empty list
    // too.
    scene.Press({500, 300});
    scene.Move({300, 300});
    scene.Release({300, 300});
    EXPECT_TRUE(scene.changes.empty());
}

// --- Bump, scaler, safe area, visibility, frame rate -----------------------------------------------

TEST(BumpAnimationTest, DelayOneIntervalTwoFirstGrowsAfter3Point8SecondsThenEvery8Point4) {
    Scene scene;
    GameObject& badge = scene.Box(scene.root, "Badge", {0, 0}, {10, 10});
    auto& bump = badge.AddComponent<BumpAnimation>();
    bump.startDelay = 1.0f;
    bump.interval = 2.0f;
    bump.StartAnimation();
    // Steps the tweens up to the time `at` and returns the scale there. The last step is cut short
    // to land on `at`, and the 1e-9 margin avoids another tiny step for a rounding remainder.
    // `clock` is the caller's, so successive calls continue from one another.
    auto scaleAt = [&](double& clock, double at) {
        while (clock < at - 1e-9) {
            const float dt = static_cast<float>(std::min(1.0 / 120.0, at - clock));
            scene.tweens.Update(dt, dt);
            clock += dt;
        }
        return RectOf(badge).scale.x;
    };
    double clock = 0.0;
    std::vector<double> growths;
    float previous = 1.0f;
    // Sampling each 0.01 s supports the tolerance of 0.02 below. Growths at about 3.8, 12.2 and
    // 20.6 s fit into 22 s, while a fourth at 29.0 does not, hence the count of three.
    for (double t = 0.01; t <= 22.0; t += 0.01) {
        const float scale = scaleAt(clock, t);
        // Counts the moment the scale leaves its resting size. Further swells within 2 s of a
        // counted one belong to the same bump and are skipped.
        if (previous <= 1.0001f && scale > 1.0001f && (growths.empty() || t - growths.back() > 2.0))
            growths.push_back(t);
        previous = scale;
    }
    ASSERT_EQ(growths.size(), 3u);
    EXPECT_NEAR(growths[0], 3.8, 0.02);
    EXPECT_NEAR(growths[1] - growths[0], 8.4, 0.02);
    EXPECT_NEAR(growths[2] - growths[1], 8.4, 0.02);
    // Clearing must both stop the animation and restore the exact full size, even if it is caught
    // in mid-bump.
    bump.ClearSequences();
    EXPECT_FALSE(bump.IsRunning());
    EXPECT_EQ(RectOf(badge).scale, glm::vec2(1.0f));
}

struct ScalerCase {
    std::string name;
    int width, height;
    glm::vec2 expected;
};

class CanvasScalerTest : public ::testing::TestWithParam<ScalerCase> {};

TEST_P(CanvasScalerTest, KeepsTheShortSideAndStretchesTheLongOne) {
    const auto& c = GetParam();
    Runtime::Device device;
    device.screenWidth = c.width;
    device.screenHeight = c.height;
    device.safeArea = {0.0f, 0.0f, static_cast<float>(c.width), static_cast<float>(c.height)};
    Runtime::SetCurrentDevice(device);
    Scene scene;
    // A value that the scaler would not produce from its own reference, so the case with a 0 x 0
    // screen can show that the canvas was left untouched.
    scene.canvas->referenceResolution = {111.0f, 222.0f};
    auto& scaler = scene.root.AddComponent<GameCanvasScaler>();
    scaler.canvasScaler = scene.canvas;
    scaler.referenceResolution = {1080.0f, 1920.0f};
    scaler.ApplySafeArea();
    // A screen taller than 1080 x 1920 in shape stretches the height: 1080 * 2340 / 1080 = 2340. A
    // landscape one stretches the width: 1920 * 2340 / 1080 = 4160. The tablet and the square, in
    // between, keep the reference as it is.
    EXPECT_NEAR(scene.canvas->referenceResolution.x, c.expected.x, 0.5f);
    EXPECT_NEAR(scene.canvas->referenceResolution.y, c.expected.y, 0.5f);
    // The current device is shared between tests, so the default goes back for those that follow.
    Runtime::SetCurrentDevice(Runtime::Device{});
}

INSTANTIATE_TEST_SUITE_P(Aspects, CanvasScalerTest,
                         ::testing::Values(ScalerCase{"SameAspect", 1080, 1920, {1080, 1920}},
                                           ScalerCase{"TallerPhone", 1080, 2340, {1080, 2340}},
                                           ScalerCase{"WiderTablet", 1536, 2048, {1080, 1920}},
                                           ScalerCase{"Landscape", 2340, 1080, {4160, 1920}},
                                           ScalerCase{"Square", 1000, 1000, {1080, 1920}},
                                           ScalerCase{"NoScreen", 0, 0, {111, 222}}),
                         [](const auto& info) { return info.param.name; });

TEST(SafeAreaTest, ItFitsThePanelAndAZeroSizedAreaLeavesItAlone) {
    Runtime::Device device;
    device.screenWidth = 1000;
    device.screenHeight = 2000;
    device.safeArea = {0.0f, 100.0f, 1000.0f, 1800.0f};
    Runtime::SetCurrentDevice(device);
    Scene scene;
    GameObject& panel = scene.Box(scene.root, "Safe", {0, 0}, {10, 10});
    auto& safe = panel.AddComponent<SafeArea>();
    // Adding the component has already fitted the panel, without a call to Refresh. The area
    // starts at 100 of 2000, or 0.05, and ends at 1900 of 2000, or 0.95.
    EXPECT_EQ(RectOf(panel).layout.anchorMin, glm::vec2(0.0f, 0.05f));
    EXPECT_EQ(RectOf(panel).layout.anchorMax, glm::vec2(1.0f, 0.95f));
    // An area without size would collapse the panel to a point, so Refresh must ignore it and keep
    // the last anchors.
    device.safeArea = {0.0f, 0.0f, 0.0f, 0.0f};
    Runtime::SetCurrentDevice(device);
    safe.Refresh();
    EXPECT_EQ(RectOf(panel).layout.anchorMin, glm::vec2(0.0f, 0.05f));
    // With y not conforming, the vertical anchors span the full 0 to 1 although the area is inset
    // there. Across, 50 / 1000 gives 0.05 and 950 / 1000 gives 0.95.
    safe.ConformY = false;
    safe.ApplySafeArea({50.0f, 100.0f, 900.0f, 1800.0f});
    EXPECT_EQ(RectOf(panel).layout.anchorMin, glm::vec2(0.05f, 0.0f));
    EXPECT_EQ(RectOf(panel).layout.anchorMax, glm::vec2(0.95f, 1.0f));
    Runtime::SetCurrentDevice(Runtime::Device{});
}

TEST(ScrollVisibilityDisablerTest, EntriesOutsideTheBandFadeOut) {
    Scene scene;
    auto& disabler = scene.root.AddComponent<ScrollVisibilityDisabler>();
    disabler.bottomMargin = 500.0f;
    disabler.topMargin = 100.0f;
    std::vector<CanvasGroup*> groups;
    // The entries cover 50 to 80, 300 to 330 and 560 to 590 on a 600-high canvas; with these
    // margins just the middle one stays visible. Thin boxes at the lower and upper edge of an
    // entry mark its extent for the disabler.
    for (const float y : {50.0f, 300.0f, 560.0f}) {
        GameObject& entry = scene.Box(scene.root, "Entry", {0, y}, {10, y + 30});
        GameObject& bottom = scene.Box(entry, "Bottom", {0, 0}, {1, 1});
        GameObject& top = scene.Box(entry, "Top", {0, 29}, {1, 30});
        groups.push_back(&entry.AddComponent<CanvasGroup>());
        disabler.AddContent(RectOf(bottom), RectOf(top), *groups.back());
    }
    (void)Canvas::LayoutAll(scene.world, {800, 600});
    // Called after the layout pass, so that the markers have their places on the canvas when they
    // are compared with the band.
    disabler.Refresh();
    EXPECT_EQ(groups[0]->alpha, 0.0f);
    EXPECT_EQ(groups[1]->alpha, 1.0f);
    EXPECT_EQ(groups[2]->alpha, 0.0f);
}

TEST(DebugHudTest, ReadsTheFrameRateNowAndOnAverage) {
    // Whole parts: a 1/60 s frame reads 59.
    EXPECT_EQ(DebugHud::Readout(1.0f / 60.0f, 600, 10.0), "FPS: 59\nAvg fps: 60");
    // The average is frames over seconds and is cut, not rounded: 33 / 2 = 16.5 reads 16. The
    // current rate is 1 / 0.0625 = 16.
    EXPECT_EQ(DebugHud::Readout(0.0625f, 33, 2.0), "FPS: 16\nAvg fps: 16");
    // Zero times must read as 0 instead of dividing by zero, as before the first frame has been
    // measured.
    EXPECT_EQ(DebugHud::Readout(0.0f, 0, 0.0), "FPS: 0\nAvg fps: 0");
}

} // namespace
} // namespace Game::UI
