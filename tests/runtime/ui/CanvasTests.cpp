/*
 * Checks the canvas without a renderer, by examining the draw list and the rectangles that layout
 * produces. The usual path is to build a scene, give the canvas a screen size, call UpdateLayout
 * and then Draw into a list whose vertices and commands are measured. After a change to the scene
 * the layout is run again before anything is read. The last test goes through UiDriver instead,
 * which finds objects by path and reports their state as text.
 */
#include "runtime/objects/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

namespace {

using namespace Runtime::UI;
using Runtime::GameObject;

// Starts from an inside-out rectangle, so the first vertex replaces both corners. An empty list
// returns that inverted rectangle, which matches no real expectation.
Rect BoundsOf(const UiDrawList& list) {
    Rect bounds{glm::vec2(INFINITY), glm::vec2(-INFINITY)};
    for (const auto& v : list.Vertices()) {
        bounds.min = glm::min(bounds.min, v.position);
        bounds.max = glm::max(bounds.max, v.position);
    }
    return bounds;
}

// Sums half the absolute cross product of two edges per triangle. The absolute value makes winding
// irrelevant, and overlapping triangles count twice.
float TriangleArea(const UiDrawList& list) {
    float area = 0.0f;
    const auto& v = list.Vertices();
    const auto& i = list.Indices();
    // Adding 2 to k instead of subtracting from the unsigned size keeps an empty index list from
    // wrapping round.
    for (std::size_t k = 0; k + 2 < i.size(); k += 3) {
        const glm::vec2 a = v[i[k]].position, b = v[i[k + 1]].position, c = v[i[k + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
    }
    return area;
}

// A canvas scaled to a 1080 x 1920 reference, matching width, with one image anchored to the
// top-right corner: 200 x 100 reference units, 20 units in from each edge.
struct CornerScene {
    CornerScene() {
        canvas = &root.AddComponent<Canvas>();
        canvas->scaleMode = ScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {1080, 1920};
        // Only the width sets the scale: 540 / 1080 = 0.5, although 1170 / 1920 is about 0.61.
        canvas->matchWidthOrHeight = 0.0f;
        auto& badge = CreateUiObject(root, "Badge");
        RectOf(badge).layout = {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100}};
        image = &badge.AddComponent<Image>();
        image->colour = {1, 0, 0, 1};
    }
    Runtime::World world;
    // Needs world to be constructed already, so the order of these members matters.
    GameObject& root = CreateUiObject(world, "Canvas");
    Canvas* canvas = nullptr;
    Image* image = nullptr;
};

TEST(Canvas, AnAnchoredImageKeepsItsCornerAtTwoScreenSizes) {
    const struct {
        glm::vec2 screen;
        Rect expected;
    } cases[] = {
        {{1080, 1920}, {{860, 1800}, {1060, 1900}}},
        {{540, 1170}, {{430, 1110}, {530, 1160}}}, // half the width: half the scale, same corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        CornerScene scene;
        // The screen size comes first because UpdateLayout derives the scale from it, and Draw
        // relies on the finished layout.
        scene.canvas->SetScreen(c.screen);
        scene.canvas->UpdateLayout();
        UiDrawList list;
        scene.canvas->Draw(list);
        ASSERT_EQ(list.Commands().size(), 1u);
        const Rect bounds = BoundsOf(list);
        EXPECT_NEAR(bounds.min.x, c.expected.min.x, 1e-3f);
        EXPECT_NEAR(bounds.min.y, c.expected.min.y, 1e-3f);
        EXPECT_NEAR(bounds.max.x, c.expected.max.x, 1e-3f);
        EXPECT_NEAR(bounds.max.y, c.expected.max.y, 1e-3f);
        EXPECT_EQ(list.Vertices().front().colour, glm::vec4(1, 0, 0, 1));
    }
}

TEST(Canvas, ARadialQuarterFillDrawsOneQuadrant) {
    CornerScene scene;
    scene.canvas->SetScreen({1080, 1920});
    scene.image->type = ImageType::Filled;
    scene.image->fillMethod = FillMethod::Radial360;
    scene.image->fillOrigin = static_cast<int>(RadialOrigin::Top);
    scene.image->SetFillAmount(0.25f);
    scene.canvas->UpdateLayout();
    UiDrawList list;
    scene.canvas->Draw(list);
    // A quarter of 200 x 100 is 5000, which is also the area of the 100 x 50 bounds checked below.
    // Together the two checks show that the triangles fill the quadrant once, without gaps or
    // overlap.
    EXPECT_NEAR(TriangleArea(list), 200.0f * 100.0f / 4.0f, 1e-2f);
    const Rect bounds = BoundsOf(list); // the top-right quadrant of (860,1800)..(1060,1900)
    EXPECT_NEAR(bounds.min.x, 960.0f, 1e-3f);
    EXPECT_NEAR(bounds.min.y, 1850.0f, 1e-3f);
    EXPECT_NEAR(bounds.max.x, 1060.0f, 1e-3f);
    EXPECT_NEAR(bounds.max.y, 1900.0f, 1e-3f);
}

TEST(Canvas, GroupsFadeMasksClipAndGreyscaleIsPassedOn) {
    CornerScene scene;
    scene.canvas->SetScreen({1080, 1920});
    // The group sits on the root, so its alpha reaches the image from above: 0.5 * 1 gives the
    // vertex alpha of 0.5.
    scene.root.AddComponent<CanvasGroup>().alpha = 0.5f;
    scene.image->greyscale = true;
    // The sprite uses texture 7 and the part of it from (0.5,0) to (1,0.5); the first vertex
    // carries the minimum corner of that part.
    scene.image->sprite = Sprite{"coin", 7, {{0.5f, 0.0f}, {1.0f, 0.5f}}, {64, 64}};
    // The mask is on the image's own object, so the clip is the image's own rectangle, starting at
    // x 860.
    scene.image->gameObject().AddComponent<RectMask2D>();
    scene.canvas->UpdateLayout();
    UiDrawList list;
    scene.canvas->Draw(list);
    ASSERT_EQ(list.Commands().size(), 1u);
    const auto& command = list.Commands().front();
    EXPECT_EQ(command.texture, 7u);
    EXPECT_TRUE(command.greyscale);
    // Fatal, since the clip is dereferenced on the next line.
    ASSERT_TRUE(command.clip);
    EXPECT_NEAR(command.clip->min.x, 860.0f, 1e-3f);
    EXPECT_FLOAT_EQ(list.Vertices().front().colour.a, 0.5f);
    EXPECT_EQ(list.Vertices().front().uv, glm::vec2(0.5f, 0.0f));

    // Replaces the 200 x 100 size with the sprite's 64 x 64.
    scene.image->SetNativeSize();
    scene.canvas->UpdateLayout();
    EXPECT_EQ(scene.image->rectTransform().LocalRectangle().Size(), glm::vec2(64, 64));
}

// The path is relative to the parent and must name an existing child, because the result of Find
// is used without a check.
RectTransform& ChildRect(GameObject& parent, std::string_view path) {
    return RectOf(parent.transform().Find(path)->gameObject());
}

TEST(Canvas, LayoutGroupsPlaceChildrenInARowOrAColumn) {
    Runtime::World world;
    auto& root = CreateUiObject(world, "Canvas");
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetScreen({800, 600});
    auto& row = CreateUiObject(root, "Row");
    RectOf(row).layout.sizeDelta = {400, 100};
    auto& group = row.AddComponent<HorizontalLayoutGroup>();
    group.padding = {10, 10, 5, 5};
    group.spacing = 20;
    group.childAlignment = TextAnchor::MiddleLeft;
    for (const char* name : {"A", "B", "Hidden", "C"})
        RectOf(CreateUiObject(row, name)).layout.sizeDelta = {50, 40};
    // An inactive child takes neither width nor spacing, so C follows B directly: 330 + 20 = 350.
    row.transform().Find("Hidden")->gameObject().SetActive(false);
    canvas.UpdateLayout();
    // The row spans x 200..600 and y 250..350 on the screen.
    EXPECT_EQ(ChildRect(row, "A").WorldBounds(), (Rect{{210, 280}, {260, 320}}));
    EXPECT_EQ(ChildRect(row, "B").WorldBounds(), (Rect{{280, 280}, {330, 320}}));
    EXPECT_EQ(ChildRect(row, "C").WorldBounds(), (Rect{{350, 280}, {400, 320}}));

    auto& column = CreateUiObject(root, "Column");
    RectOf(column).layout.sizeDelta = {100, 300};
    auto& vertical = column.AddComponent<VerticalLayoutGroup>();
    // Controlling and expanding the width stretches the children from 10 to the column's 100,
    // while their heights stay at 50.
    vertical.childControlWidth = vertical.childForceExpandWidth = true;
    RectOf(CreateUiObject(column, "Top")).layout.sizeDelta = {10, 50};
    RectOf(CreateUiObject(column, "Next")).layout.sizeDelta = {10, 50};
    canvas.UpdateLayout();
    // The column spans x 350..450 and y 150..450, and it fills downwards from its top edge.
    EXPECT_EQ(ChildRect(column, "Top").WorldBounds(), (Rect{{350, 400}, {450, 450}}));
    EXPECT_EQ(ChildRect(column, "Next").WorldBounds(), (Rect{{350, 350}, {450, 400}}));
}

// Visibility follows the objects: a deactivated or destroyed object draws nothing, and moving
// an object among its siblings changes which one draws on top.
TEST(Canvas, ActiveStateSiblingOrderAndDestructionDecideWhatIsDrawn) {
    CornerScene scene;
    scene.canvas->SetScreen({1080, 1920});
    auto& cover = CreateUiObject(scene.root, "Cover");
    cover.AddComponent<Image>().colour = {0, 0, 1, 1};
    // Lays out and draws afresh on each call, so a change made between two calls shows in the next
    // result. The colours come in draw order, the last one on top.
    const auto colours = [&] {
        scene.canvas->UpdateLayout();
        UiDrawList list;
        scene.canvas->Draw(list);
        std::vector<glm::vec4> shown; // each simple image is one quad of four vertices
        for (std::size_t i = 0; i < list.Vertices().size(); i += 4)
            shown.push_back(list.Vertices()[i].colour);
        return shown;
    };
    const glm::vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    EXPECT_EQ(colours(), (std::vector<glm::vec4>{red, blue}));
    RectOf(cover).SetAsFirstSibling();
    EXPECT_EQ(colours(), (std::vector<glm::vec4>{blue, red}));
    scene.image->gameObject().SetActive(false);
    EXPECT_EQ(colours(), (std::vector<glm::vec4>{blue}));
    scene.root.SetActive(false);
    EXPECT_TRUE(colours().empty());
    scene.root.SetActive(true);
    // The image is still inactive here, so an empty result shows that the destroyed cover is no
    // longer drawn.
    scene.world.Destroy(cover);
    EXPECT_TRUE(colours().empty()); // gone at once, though freed only at the end of the frame
    scene.image->gameObject().SetActive(true);
    EXPECT_EQ(colours(), (std::vector<glm::vec4>{red}));
}

TEST(UiDriver, ReadsTextVisibilityInteractabilityAndDumpsTheTree) {
    Runtime::World world;
    auto& root = CreateUiObject(world, "Canvas");
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SetScreen({800, 600});
    auto& start = CreateUiObject(root, "Start");
    RectOf(start).layout.sizeDelta = {200, 60};
    start.AddComponent<Image>();
    auto& button = start.AddComponent<Button>();
    auto& label = CreateUiObject(start, "Label");
    // Anchored to opposite corners with no extra size, so the label takes the full rectangle of
    // its parent, as the dump below shows.
    RectOf(label).layout = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    label.AddComponent<Text>().text = "<color=red>Play</color> now";
    auto& away = CreateUiObject(root, "Away");
    RectOf(away).layout.anchoredPosition = {2000, 0};
    CreateUiObject(root, "Off").SetActive(false);

    auto& events = world.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    UiDriver driver(events);
    // The text belongs to the child label: asking for the button finds it and returns it without
    // the markup tags.
    EXPECT_EQ(driver.ShownText("Canvas/Start"), "Play now");
    EXPECT_EQ(driver.ShownText("Canvas/Away"), std::nullopt);
    EXPECT_TRUE(driver.IsVisible("Canvas/Start"));
    EXPECT_FALSE(driver.IsVisible("Canvas/Away"));
    EXPECT_FALSE(driver.IsVisible("Canvas/Off"));
    EXPECT_FALSE(driver.IsVisible("Canvas/Missing"));
    // The label has no button of its own, so the answer comes from the one on its parent.
    EXPECT_TRUE(driver.IsInteractable("Canvas/Start/Label"));
    button.interactable = false;
    EXPECT_FALSE(driver.IsInteractable("Canvas/Start"));
    // Each level is indented by two spaces and lists components, state, position and size. Start
    // is centred on 800 x 600, so its corner is (400 - 100, 300 - 30). An inactive object is
    // printed without a rectangle.
    EXPECT_EQ(driver.DumpTree(), "Canvas [Canvas] (0,0 800x600)\n"
                                 "  Start [Image,Button] locked (300,270 200x60)\n"
                                 "    Label [Text] (300,270 200x60) \"Play now\"\n"
                                 "  Away [] (2350,250 100x100)\n"
                                 "  Off [] inactive\n");
    // The result converts to false on failure and carries the reason in its message.
    const auto missing = driver.Click("Canvas/Nope");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.message, "no object at Canvas/Nope");
}

} // namespace
