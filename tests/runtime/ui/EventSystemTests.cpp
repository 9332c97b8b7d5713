/*
 * Sends pointer presses, moves and releases through the event system and checks which objects
 * react. Input comes either as raw positions from the Press, Move and Release helpers or through
 * UiDriver, which aims at an object by its path and reports why a click was refused. Two scenes
 * carry the tests: a centred button, and the same scene extended by a scroll view with its own
 * button. Callbacks count clicks or log events, and the tests compare those with what the gesture
 * should cause.
 */
#include "runtime/objects/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/ScrollRect.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Runtime::UI;
using Runtime::GameObject;
using Runtime::PointerPhase;

// Writes every pointer event it receives into a shared log as "<node>:<event>".
class Recorder : public Runtime::Cloneable<Recorder, UiBehaviour>,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void OnPointerEnter(PointerEventData&) override { log_.push_back(name() + ":enter"); }
    void OnPointerExit(PointerEventData&) override { log_.push_back(name() + ":exit"); }
    void OnPointerDown(PointerEventData&) override { log_.push_back(name() + ":down"); }
    void OnPointerUp(PointerEventData&) override { log_.push_back(name() + ":up"); }
    std::string_view TypeName() const override { return "Recorder"; }

private:
    // Held by reference so that recorders on different objects write into one log in the order of
    // events. The vector has to live for as long as events can arrive.
    std::vector<std::string>& log_;
};

// An 800 x 600 canvas with a 200 x 100 button in the middle ("Canvas/Menu/Start").
struct MenuScene {
    MenuScene() {
        canvas = &root.AddComponent<Canvas>();
        canvas->SetScreen({800, 600});
        menu = &CreateUiObject(root, "Menu");
        // Stretches the menu over the whole canvas. It has no image, so it adds no surface of its
        // own that could take a touch.
        RectOf(*menu).layout = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
        start = &CreateUiObject(*menu, "Start");
        // Centred on the canvas, the button covers x 300..500 and y 250..350; the raw positions in
        // the tests depend on this.
        RectOf(*start).layout.sizeDelta = {200, 100};
        start->AddComponent<Image>();
        button = &start->AddComponent<Button>();
        // The callback captures this, so a scene must stay where it was built and not be copied or
        // moved.
        button->onClick.Add([this] { ++clicks; });
    }

    // These helpers share pointer id 0, so a press, its moves and its release belong to one
    // finger.
    void Press(glm::vec2 p) { events.Pointer(PointerPhase::Down, 0, p); }
    void Move(glm::vec2 p) { events.Pointer(PointerPhase::Move, 0, p); }
    void Release(glm::vec2 p) { events.Pointer(PointerPhase::Up, 0, p); }

    // Members are built in this order: the world before the objects created in it, and the event
    // system before the driver that refers to it.
    Runtime::World world;
    GameObject& root = CreateUiObject(world, "Canvas");
    EventSystem& events = world.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    UiDriver driver{events};
    Canvas* canvas = nullptr;
    GameObject* menu = nullptr;
    GameObject* start = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};
// The scene is a base class, so each test starts with a freshly built one and can use its members
// directly.
class EventSystemTest : public testing::Test, public MenuScene {};

TEST_F(EventSystemTest, AClickOnTheButtonRaisesItsClick) {
    const auto result = driver.Click("Canvas/Menu/Start");
    EXPECT_TRUE(result) << result.message;
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ClicksAreRefusedByFadedLockedOrCoveredObjects) {
    // Each case breaks one condition for a click. A faded or non-blocking group takes the button
    // out of the hit test, whereas a locked button or group is reported as not interactable.
    const struct {
        std::string name;
        std::function<void(MenuScene&)> arrange;
        std::string reason;
    } cases[] = {
        {"group at alpha 0", [](MenuScene& t) { t.start->AddComponent<CanvasGroup>().alpha = 0.0f; },
         "not hit"},
        {"parent group at alpha 0", [](MenuScene& t) { t.menu->AddComponent<CanvasGroup>().alpha = 0.0f; },
         "not hit"},
        {"button not interactable", [](MenuScene& t) { t.button->interactable = false; }, "not interactable"},
        {"group not interactable",
         [](MenuScene& t) { t.menu->AddComponent<CanvasGroup>().interactable = false; }, "not interactable"},
        {"group not blocking raycasts",
         [](MenuScene& t) { t.menu->AddComponent<CanvasGroup>().blocksRaycasts = false; }, "not hit"},
        {"covered by a later sibling",
         [](MenuScene& t) {
             auto& cover = CreateUiObject(*t.menu, "Cover");
             // Larger than the 200 x 100 button and centred like it, so no part of the button
             // stays uncovered.
             RectOf(cover).layout.sizeDelta = {300, 300};
             cover.AddComponent<Image>().colour.a = 0.0f; // invisible, still swallows touches
         },
         "covered by Canvas/Menu/Cover"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case keeps one arrangement from affecting the next; the fixture's own
        // scene is not used here.
        MenuScene fresh;
        c.arrange(fresh);
        const auto result = fresh.driver.Click("Canvas/Menu/Start");
        EXPECT_FALSE(result);
        // Compares only a part of the message, so the wording around the reason may change.
        EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
        EXPECT_EQ(fresh.clicks, 0);
    }
}

TEST_F(EventSystemTest, AnEarlierSiblingDoesNotCoverALaterOne) {
    auto& behind = CreateUiObject(*menu, "Behind");
    RectOf(behind).layout.sizeDelta = {300, 300};
    behind.AddComponent<Image>();
    // Later siblings lie on top, so moving the larger image to the front of the order puts it
    // underneath the button.
    RectOf(behind).SetAsFirstSibling();
    EXPECT_TRUE(driver.Click("Canvas/Menu/Start"));
    EXPECT_EQ(clicks, 1);
    RectOf(behind).SetAsLastSibling();
    EXPECT_FALSE(driver.Click("Canvas/Menu/Start"));
    // Still 1: the refused click has not reached the button.
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, APressOnAChildImageGoesToTheParentsButton) {
    auto& icon = CreateUiObject(*start, "Icon");
    RectOf(icon).layout.sizeDelta = {40, 40};
    // The icon is hit first but has no button, so the click passes up to the one on Start.
    icon.AddComponent<Image>();
    EXPECT_TRUE(driver.Click("Canvas/Menu/Start/Icon"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ReleasingOffTheButtonDoesNotClick) {
    Press({400, 300});
    Move({700, 300});
    // x 700 is beyond the button's right edge at 500, and a click needs the release to land on the
    // button as well.
    Release({700, 300});
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, TurnedButtonsAreHitWhereTheyAreDrawn) {
    RectOf(*start).rotationZ = 90.0f; // now 100 wide and 200 high
    // Turned, the button covers x 350..450 and y 200..400. This point is inside, though it lies
    // above the unturned top edge at 350.
    Press({400, 380});
    Release({400, 380});
    // Inside the unturned rectangle but right of the turned one, so this press must miss.
    Press({480, 300});
    Release({480, 300});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, EnterAndExitFollowTheFingerWhileHeld) {
    std::vector<std::string> log;
    start->AddComponent<Recorder>(log);
    auto& other = CreateUiObject(*menu, "Other");
    // Its centre is at (400,500), the point the finger moves to below.
    RectOf(other).layout.anchoredPosition = {0, 200};
    other.AddComponent<Image>();
    other.AddComponent<Recorder>(log);

    Move({400, 300}); // not pressed: nothing
    Press({400, 300});
    Move({400, 500});
    Move({400, 310});
    Release({400, 310});
    // Leaving one object is logged before entering the next. The release ends with an exit, since
    // a lifted finger no longer rests on anything.
    EXPECT_EQ(log, (std::vector<std::string>{"Start:enter", "Start:down", "Start:exit", "Other:enter",
                                             "Other:exit", "Start:enter", "Start:up", "Start:exit"}));
    EXPECT_EQ(clicks, 1); // back on the button and never dragged
}

// The button sits in the content of a vertical scroll view that drags.
struct ListScene : MenuScene {
    ListScene() {
        auto& view = CreateUiObject(root, "List");
        // The view covers x 200..600 and y 100..500. It is created after the menu, so it lies over
        // the menu's button.
        RectOf(view).layout.sizeDelta = {400, 400};
        view.AddComponent<Image>();
        view.AddComponent<RectMask2D>();
        scroll = &view.AddComponent<ScrollRect>();
        auto& content = CreateUiObject(view, "Content");
        // Hangs from the top edge of the view and is 1000 high, so 1000 - 400 = 600 units can be
        // scrolled. A positive y moves it up.
        RectOf(content).layout = {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000}};
        scroll->content = &RectOf(content);
        scroll->horizontal = false;
        auto& entry = CreateUiObject(content, "Entry");
        // Its top is 150 below the content's top at y 500, so at rest it covers y 250..350 and the
        // point (400,300) hits it.
        RectOf(entry).layout = {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -150}, {200, 100}};
        entry.AddComponent<Image>();
        entry.AddComponent<Button>().onClick.Add([this] { ++entryClicks; });
    }
    [[nodiscard]] float ContentY() const { return scroll->content->layout.anchoredPosition.y; }
    ScrollRect* scroll = nullptr;
    int entryClicks = 0;
};
class ScrollingTest : public testing::Test, public ListScene {};

TEST_F(ScrollingTest, ADragPastTheThresholdScrollsAndCancelsTheClick) {
    const struct {
        float distance;
        int clicks;
        float moved;
    } cases[] = {{9.0f, 1, 0.0f},
                 {30.0f, 0, 20.0f}}; // the drag begins 10 px out, where the threshold is passed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        ListScene fresh;
        const auto result = fresh.driver.Drag("Canvas/List/Content/Entry", {0, c.distance}, 3);
        EXPECT_TRUE(result) << result.message;
        EXPECT_EQ(fresh.entryClicks, c.clicks);
        EXPECT_NEAR(fresh.ContentY(), c.moved, 1e-3f);
    }
}

TEST_F(ScrollingTest, ContentStopsAtItsEnds) {
    // The gesture itself succeeds even though the content is already at its limit and stays there.
    EXPECT_TRUE(driver.Drag("Canvas/List/Content/Entry", {0, -200}));
    EXPECT_FLOAT_EQ(ContentY(), 0.0f); // the top cannot come down
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f);
    // 1 is the top and 0 the bottom, so this scrolls the full 600 units.
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(ContentY(), 600.0f);
    // The click is tried only if the entry counts as visible. Moved up by 600 it lies at y
    // 850..950, above the mask's top edge at 500.
    EXPECT_FALSE(driver.IsVisible("Canvas/List/Content/Entry") && driver.Click("Canvas/List/Content/Entry"));
    EXPECT_EQ(entryClicks, 0); // scrolled out of the mask: nothing there to hit
}

TEST_F(ScrollingTest, ReleasedScrollKeepsMovingAndSlowsDown) {
    Press({400, 300});
    for (int i = 1; i <= 5; ++i) {
        Move({400, 300.0f + 20.0f * static_cast<float>(i)});
        // Advancing a frame after each move lets the scroll view derive a velocity from the
        // finger's motion.
        scroll->Advance(1.0f / 60.0f);
    }
    Release({400, 400});
    const float released = ContentY();
    const float speed = scroll->Velocity().y;
    EXPECT_GT(speed, 0.0f);
    // At most 100 of the 600 units are used up, so the slowing down cannot come from reaching the
    // end.
    scroll->Advance(1.0f / 60.0f);
    EXPECT_GT(ContentY(), released);
    EXPECT_LT(scroll->Velocity().y, speed);
}

TEST_F(EventSystemTest, AnObjectDestroyedByItsClickGetsNoMoreEvents) {
    // Runs in addition to the counting callback and destroys the button's object while its click
    // is still being delivered.
    button->onClick.Add([this] { world.Destroy(*start); });
    EXPECT_TRUE(driver.Click("Canvas/Menu/Start"));
    // The object can no longer be found by path, so the next click has no target and fails.
    EXPECT_EQ(driver.Find("Canvas/Menu/Start"), nullptr);
    EXPECT_FALSE(driver.Click("Canvas/Menu/Start"));
}

TEST_F(EventSystemTest, TogglesFlipAndSlidersFollowTheFinger) {
    auto& toggleObject = CreateUiObject(*menu, "Sound");
    RectOf(toggleObject).layout.anchoredPosition = {0, 200};
    toggleObject.AddComponent<Image>();
    auto& toggle = toggleObject.AddComponent<Toggle>();
    auto& check = CreateUiObject(toggleObject, "Check");
    // The toggle shows and hides this object with its state, so it ends inactive after being
    // switched on and off again.
    toggle.graphic = &check;
    std::vector<bool> changes;
    toggle.onValueChanged.Add([&](bool on) { changes.push_back(on); });
    EXPECT_TRUE(driver.Click("Canvas/Menu/Sound"));
    EXPECT_TRUE(driver.Click("Canvas/Menu/Sound"));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(check.activeSelf());

    auto& sliderObject = CreateUiObject(*menu, "Volume");
    RectOf(sliderObject).layout = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {200, 20}};
    sliderObject.AddComponent<Image>();
    auto& slider = sliderObject.AddComponent<Slider>();
    auto& fill = RectOf(CreateUiObject(sliderObject, "Fill"));
    fill.layout = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    slider.fillRect = &fill;
    slider.maxValue = 10.0f;
    slider.wholeNumbers = true;
    // The value follows the finger's position, not the distance dragged: the track spans x
    // 300..500 and the finger ends at 450, so 150 / 200 * 10 = 7.5.
    EXPECT_TRUE(driver.Drag("Canvas/Menu/Volume", {50, 0})); // from the middle to three quarters
    EXPECT_FLOAT_EQ(slider.Value(), 8.0f);                   // 7.5 to the even neighbour
    // The slider shows its value by moving the fill's right anchor: 8 / 10 = 0.8, taken after
    // rounding.
    EXPECT_FLOAT_EQ(fill.layout.anchorMax.x, 0.8f);
}

} // namespace
