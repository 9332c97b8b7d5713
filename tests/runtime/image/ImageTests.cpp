#include "runtime/image/Image.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ImageTests, PngKeepsEveryPixelAndRowOrder) {
    Testing::TempDir dir;
    Runtime::Image image(3, 2);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 7);
    std::string error;
    ASSERT_TRUE(Runtime::WritePng(image, dir / "frame.png", &error)) << error;
    const auto read = Runtime::ReadImage(dir / "frame.png", &error);
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_EQ(read->width, 3);
    EXPECT_EQ(read->height, 2);
    EXPECT_EQ(read->pixels, image.pixels);
}

TEST(ImageTests, FailuresSayWhy) {
    Testing::TempDir dir;
    std::string error;
    EXPECT_FALSE(Runtime::WritePng(Runtime::Image(2, 2), dir / "missing" / "frame.png", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing" / "frame.png"));
    EXPECT_FALSE(Runtime::WritePng(Runtime::Image{}, dir / "empty.png", &error));

    EXPECT_FALSE(Runtime::ReadImage(dir / "none.png", &error).has_value());
    std::ofstream(dir / "text.png") << "not a picture";
    EXPECT_FALSE(Runtime::ReadImage(dir / "text.png", &error).has_value());
    EXPECT_NE(error.find("text.png"), std::string::npos);
}

} // namespace
