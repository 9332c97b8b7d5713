/*
 * Draws interface lists through a headless renderer and judges the pixels that come back. One
 * renderer serves the whole suite; a test builds a UiDrawList, hands it to Draw and probes the
 * returned image, whose y counts up from the bottom. Shapes are checked at single points or by
 * counting pixels, while text is reduced to an ink profile by column that tells joined letters
 * from separate ones.
 */
#include "runtime/render/RendererFactory.h"
#include "runtime/text/BidiText.h"
#include "runtime/text/FontFace.h"
#include "runtime/text/FontLocator.h"
#include "runtime/text/FontTextMetrics.h"
#include "runtime/ui/FillGeometry.h"
#include "runtime/ui/UiDrawList.h"

#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Runtime::UI::Rect;
using Runtime::UI::UiDrawList;
using Runtime::UI::UiVertex;
using Testing::PixelAt;
using Testing::Rgba;

constexpr glm::ivec2 kSize{200, 100};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

class UiDrawingTests : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // Released to a raw static pointer so that TearDownTestSuite, and not static destruction
        // at exit, ends the renderer's life.
        renderer_ = Runtime::CreateHeadlessRenderer(kSize, &error).release();
        ASSERT_NE(renderer_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(renderer_, nullptr); }

    // Renders the list alone in one frame and reads it back. The frame holds only the list's
    // address, so the list must live until Render returns. ASSERT cannot be used in a function
    // that returns a value, hence the EXPECT and the empty image on failure.
    static Runtime::Image Draw(const UiDrawList& list) {
        Runtime::RenderFrame frame; // no camera: black under the interface
        frame.ui = &list;
        renderer_->Render(frame);
        auto image = renderer_->ReadPixels();
        EXPECT_TRUE(image.has_value());
        return image ? *image : Runtime::Image{};
    }
    static void AddRect(UiDrawList& list, const Rect& rect, glm::vec4 colour, std::uint32_t texture = 0,
                        bool greyscale = false, const std::optional<Rect>& clip = std::nullopt) {
        const UiVertex corners[] = {{rect.min, {0, 0}, colour},
                                    {{rect.max.x, rect.min.y}, {1, 0}, colour},
                                    {rect.max, {1, 1}, colour},
                                    {{rect.min.x, rect.max.y}, {0, 1}, colour}};
        list.AddConvexPolygon(corners, texture, greyscale, clip);
    }

    static Runtime::IRenderer* renderer_;
};
Runtime::IRenderer* UiDrawingTests::renderer_ = nullptr;

TEST_F(UiDrawingTests, QuadsAreColouredTexturedClippedAndGreyed) {
    // A 2 x 2 picture: top row red, green; bottom row blue, white.
    Runtime::Image picture(2, 2);
    const std::uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::copy(std::begin(texels), std::end(texels), picture.pixels.begin());
    const std::uint32_t texture = renderer_->CreateTexture(picture);

    UiDrawList list;
    AddRect(list, Rect::FromPositionSize({10, 10}, {40, 40}), {1, 1, 0, 1});
    AddRect(list, Rect::FromPositionSize({60, 10}, {40, 40}), {1, 1, 1, 1}, texture);
    AddRect(list, Rect::FromPositionSize({110, 10}, {40, 40}), {1, 1, 1, 1}, texture, true);
    AddRect(list, Rect::FromPositionSize({160, 10}, {40, 80}), {0, 1, 1, 1}, 0, false,
            Rect::FromPositionSize({160, 10}, {40, 20})); // only its lower quarter shows
    const auto image = Draw(list);

    EXPECT_EQ(PixelAt(image, {30, 30}), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(PixelAt(image, {5, 5}), kBlack);
    // uv (0, 0) is the picture's bottom-left corner.
    EXPECT_EQ(PixelAt(image, {65, 45}), (Rgba{255, 0, 0, 255}));
    // The picture's rows are stored from the top while v grows upwards, so the first row (red,
    // green) shows at y 45 and the second at y 15.
    EXPECT_EQ(PixelAt(image, {95, 45}), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(image, {65, 15}), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(image, {95, 15}), kWhite);
    EXPECT_TRUE(Testing::Near(PixelAt(image, {115, 45}), {76, 76, 76, 255}, 2)); // red's luminance
    // The clip keeps y 10 to 30 of a rectangle that reaches y 90, so y 20 is cyan and y 40 stays
    // black.
    EXPECT_EQ(PixelAt(image, {180, 20}), (Rgba{0, 255, 255, 255}));
    EXPECT_EQ(PixelAt(image, {180, 40}), kBlack);
    renderer_->DestroyTexture(texture);
}

TEST_F(UiDrawingTests, QuarterRadialFillCoversOneQuadrant) {
    const Rect rect = Rect::FromPositionSize({50, 0}, {100, 100});
    UiDrawList list;
    std::vector<UiVertex> outline;
    // The outline comes in unit-square coordinates: PointInRect scales each point to the
    // rectangle, and the unscaled point serves as uv.
    for (const auto point : Runtime::UI::RadialFillOutline(Runtime::UI::RadialOrigin::Bottom, true, 0.25f))
        outline.push_back({Runtime::UI::PointInRect(rect, point), point, {1, 1, 1, 1}});
    list.AddConvexPolygon(outline, 0, false, std::nullopt);
    const auto image = Draw(list);

    // The first index is the half by height, the second by width: pixel (60, 70) counts in
    // covered[1][0], the top left.
    int covered[2][2] = {};
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 150; ++x)
            if (PixelAt(image, {x, y}) == kWhite)
                ++covered[y / 50][(x - 50) / 50];
    // Clockwise from the bottom is the bottom-left quadrant, all of it and nothing else.
    EXPECT_GE(covered[0][0], 50 * 50 - 100);
    EXPECT_EQ(covered[0][1], 0);
    EXPECT_EQ(covered[1][0], 0);
    EXPECT_EQ(covered[1][1], 0);
}

// Columns of ink in the band around the baseline, and the height of ink in each column.
struct InkProfile {
    int first = -1, last = -1;
    std::vector<bool> baselineInk;
    std::vector<int> height;
};

// Scans column by column, so first is the leftmost inked column and last the rightmost; both stay
// -1 without ink. Heights start at 0, so ink below the baseline leaves them unchanged.
InkProfile Profile(const Runtime::Image& image, int baseline) {
    InkProfile profile;
    profile.baselineInk.assign(image.width, false);
    profile.height.assign(image.width, 0);
    for (int x = 0; x < image.width; ++x) {
        for (int y = 0; y < image.height; ++y) {
            // The text is white on black, so the red channel alone tells how much of a pixel is
            // covered.
            if (PixelAt(image, {x, y}).r < 128)
                continue;
            profile.height[x] = std::max(profile.height[x], y - baseline);
            if (y >= baseline - 2 && y <= baseline + 6)
                profile.baselineInk[x] = true;
            if (profile.first < 0)
                profile.first = x;
            profile.last = x;
        }
    }
    return profile;
}

// One column without ink in the band counts as a gap between letters. The profile must hold some
// ink, as -1 is no valid column index.
bool JoinedAlongBaseline(const InkProfile& profile) {
    for (int x = profile.first; x <= profile.last; ++x)
        if (!profile.baselineInk[x])
            return false;
    return true;
}

// beh beh beh alef: the word must be shown joined along its baseline, with the alef (its last
// letter, the tall stroke) at the left end.
TEST_F(UiDrawingTests, ArabicIsDrawnJoinedAndRightToLeft) {
    const auto file = Runtime::FindFontFile(Runtime::kDefaultFontFile);
    ASSERT_TRUE(file.has_value());
    const std::shared_ptr<const Runtime::FontFace> face = Runtime::FontFace::Load(*file);
    ASSERT_NE(face, nullptr);
    const std::uint32_t font = renderer_->AddFont(face);
    EXPECT_EQ(renderer_->AddFont(face), font);
    const Runtime::FontTextMetrics metrics(face);

    constexpr float kPixelSize = 40.0f;
    constexpr int kBaseline = 30;
    // Places the code points from left to right exactly as given, so the caller must pass them in
    // display order.
    const auto drawLine = [&](std::u32string_view visual) {
        UiDrawList list;
        std::vector<Runtime::UI::UiGlyph> glyphs;
        float pen = 20.0f;
        for (const char32_t c : visual) {
            EXPECT_TRUE(face->HasGlyph(c)) << static_cast<unsigned>(c);
            glyphs.push_back({c, {pen, static_cast<float>(kBaseline)}, kPixelSize, 1.0f, 0.0f, {1, 1, 1, 1}});
            pen += metrics.Advance(c, kPixelSize);
        }
        list.AddGlyphs(glyphs, font, std::nullopt);
        return Draw(list);
    };

    // The letters go in in reading order. As drawLine handles one code point at a time, both the
    // reversal and the joining forms must already be in the returned string.
    const std::u32string visual = Runtime::ReorderForDisplay(U"\u0628\u0628\u0628\u0627");
    const auto joined = Profile(drawLine(visual), kBaseline);
    ASSERT_GE(joined.first, 0) << "nothing drawn";
    EXPECT_TRUE(JoinedAlongBaseline(joined));
    const int width = joined.last - joined.first + 1;
    // Subtracting joined.first turns the column into a distance from the word's left end: in a
    // word 80 pixels wide it must be under 20.
    const auto tallest = std::max_element(joined.height.begin(), joined.height.end()) - joined.height.begin();
    EXPECT_LT(tallest - joined.first, width / 4) << "the alef is not at the left end";

    // The same letters in their isolated forms, in logical order, stand apart: the probe tells.
    const auto apart = Profile(drawLine(U"\uFE8F\uFE8F\uFE8F\uFE8D"), kBaseline);
    EXPECT_FALSE(JoinedAlongBaseline(apart));
    const auto tallestApart =
        std::max_element(apart.height.begin(), apart.height.end()) - apart.height.begin();
    // Without reordering the alef is placed last, so the tallest column falls in the right half.
    EXPECT_GT(tallestApart - apart.first, (apart.last - apart.first) / 2);
}

} // namespace
