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

// A few bytes whose data chunk claims more than the file holds are refused before the decoder
// would make room for the claim (two gigabytes here).
TEST(ImageTests, APngWhoseChunkRunsPastTheEndIsRefused) {
    Testing::TempDir dir;
    std::string error;
    Runtime::Image image(4, 4);
    ASSERT_TRUE(Runtime::WritePng(image, dir / "whole.png", &error)) << error;
    std::ifstream file(dir / "whole.png", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(Runtime::DecodeImage(bytes, &error).has_value()) << error;
    // The first chunk after the header (IHDR) is 25 bytes long; the next one's length follows.
    ASSERT_GT(bytes.size(), 37u);
    bytes[33] = 0x7F;
    bytes[34] = bytes[35] = bytes[36] = 0xFF;
    EXPECT_FALSE(Runtime::DecodeImage(bytes, &error).has_value());
    EXPECT_EQ(error, "a PNG chunk runs past the end of the file");
}

} // namespace
