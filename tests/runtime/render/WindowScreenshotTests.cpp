// The same still scene drawn by rovanto in an SDL2 window on a private Xvfb display and headless:
// the window's screenshot, and what the X screen shows inside the window, match the headless frame.
// And the game in a window, played only through real X mouse events (xdotool), as a person would.
#include "runtime/image/Image.h"
#include "runtime/loop/DesktopBackend.h"

#include "tests/support/FileText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Runtime::Image;

struct Difference {
    int largest = 0;       // the largest channel difference of any pixel
    double farShare = 0.0; // the share of pixels with a channel more than `kNear` apart
    static constexpr int kNear = 8;
};

Difference Compare(const Image& a, const Image& b) {
    Difference difference;
    long far = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            int largest = 0;
            for (int channel = 0; channel < 3; ++channel)
                largest = std::max(largest, std::abs(a.At(x, y)[channel] - b.At(x, y)[channel]));
            difference.largest = std::max(difference.largest, largest);
            far += largest > Difference::kNear ? 1 : 0;
        }
    difference.farShare = static_cast<double>(far) / (static_cast<double>(a.width) * a.height);
    return difference;
}

bool Matches(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height && Compare(a, b).farShare < 0.005;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A rectangle of the screen Xvfb keeps as an XWD file: a big-endian header of 25 words, the
// window name, a colour table, then rows of 32-bit pixels in the image byte order.
std::optional<Image> ReadScreenRect(const fs::path& xwd, int left, int top, int width, int height) {
    const std::string bytes = Testing::ReadFile(xwd);
    if (bytes.size() < 100)
        return std::nullopt;
    const auto field = [&](int index) {
        return BigEndian32(bytes, static_cast<std::size_t>(index) * 4);
    };
    const std::uint32_t headerSize = field(0), screenWidth = field(4), screenHeight = field(5);
    const std::uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const std::uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16);
    const std::uint32_t colors = field(19);
    const std::size_t pixelsAt = headerSize + static_cast<std::size_t>(colors) * 12;
    if (bitsPerPixel != 32 || left < 0 || top < 0 || static_cast<std::uint32_t>(left + width) > screenWidth ||
        static_cast<std::uint32_t>(top + height) > screenHeight ||
        bytes.size() < pixelsAt + static_cast<std::size_t>(bytesPerLine) * screenHeight)
        return std::nullopt;
    const auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1u) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint8_t>((pixel >> shift) & mask);
    };
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = pixelsAt + static_cast<std::size_t>(top + y) * bytesPerLine +
                                   static_cast<std::size_t>(left + x) * 4;
            std::uint32_t pixel = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
                pixel |=
                    byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i)); // 0: least significant first
            }
            std::uint8_t* out = image.At(x, y);
            out[0] = channel(pixel, redMask);
            out[1] = channel(pixel, greenMask);
            out[2] = channel(pixel, blueMask);
            out[3] = 255;
        }
    return image;
}

TEST(WindowScreenshotTest, WindowShowsWhatHeadlessDraws) {
    ASSERT_TRUE(fs::exists(Testing::ProgramPath()))
        << Testing::ProgramPath() << " is missing (ctest sets ROVANTO_TEST_BINARY_DIR)";
    const auto xvfb = Testing::FindOnPath("Xvfb");
    if (!xvfb)
        GTEST_SKIP() << "Xvfb is not installed";
    constexpr int kWidth = Runtime::DesktopBackend::kDefaultWidth;
    constexpr int kHeight = Runtime::DesktopBackend::kDefaultHeight;
    Testing::TempDir data;
    const std::string rovanto = Testing::ProgramPath().string();
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);

    {
        Testing::Child headless = Testing::Child::Spawn(
            {rovanto, "--headless", "--test-scene", "--frames", "3", "--screen", size, "--data-dir",
             (data / "headless").string(), "--screenshot", (data / "headless.png").string()},
            "", data / "headless.txt");
        ASSERT_EQ(headless.Wait(), 0) << Testing::ReadFile(data / "headless.txt");
    }
    const auto expected = Runtime::ReadImage(data / "headless.png");
    ASSERT_TRUE(expected.has_value());
    ASSERT_EQ(expected->width, kWidth);
    ASSERT_EQ(expected->height, kHeight);

    fs::create_directories(data / "screen");
    Testing::Xvfb server(*xvfb, data / "screen");
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const fs::path errors = data / "window.txt";
    Testing::Child window =
        Testing::Child::Spawn({rovanto, "--test-scene", "--data-dir", (data / "window").string(),
                               "--screenshot", (data / "window.png").string()},
                              server.display, errors);
    // With no window manager the window sits at the centre of the screen. Frames keep coming, so
    // the screen is read until a presented one is there.
    const int left = (Testing::Xvfb::kScreenWidth - kWidth) / 2;
    const int top = (Testing::Xvfb::kScreenHeight - kHeight) / 2;
    std::optional<Image> shown;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        if (Testing::ReadFile(errors).find("First frame presented.") != std::string::npos) {
            shown = ReadScreenRect(data / "screen" / "Xvfb_screen0", left, top, kWidth, kHeight);
            if (shown && Matches(*shown, *expected))
                break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(shown.has_value()) << Testing::ReadFile(errors);
    const Difference onScreen = Compare(*shown, *expected);
    EXPECT_LT(onScreen.farShare, 0.005) << "largest channel difference " << onScreen.largest;

    kill(window.pid, SIGTERM);
    ASSERT_EQ(window.Wait(), 0) << Testing::ReadFile(errors);
    const auto screenshot = Runtime::ReadImage(data / "window.png");
    ASSERT_TRUE(screenshot.has_value()) << Testing::ReadFile(errors);
    ASSERT_EQ(screenshot->width, kWidth);
    ASSERT_EQ(screenshot->height, kHeight);
    const Difference saved = Compare(*screenshot, *expected);
    EXPECT_LT(saved.farShare, 0.005) << "largest channel difference " << saved.largest;
}

// A colour of the screen near an expected one (the window's pixels, as a person sees them).
bool Near(const Image& image, int x, int y, int r, int g, int b) {
    const std::uint8_t* pixel = image.At(x, y);
    return std::abs(pixel[0] - r) < 24 && std::abs(pixel[1] - g) < 24 && std::abs(pixel[2] - b) < 24;
}

TEST(WindowScreenshotTest, PersonPlaysWithTheMouse) {
    const auto xvfb = Testing::FindOnPath("Xvfb");
    const auto xdotool = Testing::FindOnPath("xdotool");
    if (!xvfb || !xdotool)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    constexpr int kWidth = Runtime::DesktopBackend::kDefaultWidth;
    constexpr int kHeight = Runtime::DesktopBackend::kDefaultHeight;
    constexpr int left = (Testing::Xvfb::kScreenWidth - kWidth) / 2;
    constexpr int top = (Testing::Xvfb::kScreenHeight - kHeight) / 2;
    Testing::TempDir data;
    fs::create_directories(data / "screen");
    Testing::Xvfb server(*xvfb, data / "screen");
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const fs::path errors = data / "window.txt";
    const fs::path events = data / "events.log";
    Testing::Child game = Testing::Child::Spawn({Testing::ProgramPath().string(), "--data-dir", (data / "game").string(),
                                                 "--event-log", events.string()},
                                                server.display, errors);
    // The mouse as a person moves it: window points on the X screen (no window manager: the
    // window sits at the centre).
    const auto mouse = [&](std::vector<std::string> args) {
        args.insert(args.begin(), xdotool->string());
        Testing::Child run = Testing::Child::Spawn(args, server.display, data / "xdotool.txt");
        ASSERT_EQ(run.Wait(), 0) << Testing::ReadFile(data / "xdotool.txt");
    };
    const auto at = [](int x, int y) {
        return std::vector<std::string>{"mousemove", std::to_string(left + x), std::to_string(top + y)};
    };
    // Waits until the window shows what `shows` looks for; each screen comes when the game has
    // got there, however long that takes, within a generous safety limit.
    const auto waitFor = [&](const char* what, auto shows) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end) {
            if (const auto screen = ReadScreenRect(data / "screen" / "Xvfb_screen0", left, top, kWidth, kHeight);
                screen && shows(*screen))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << what << " never showed\n" << Testing::ReadFile(errors);
        return false;
    };
    // The privacy pop-up: a light panel with the green accept button.
    ASSERT_TRUE(waitFor("the privacy pop-up", [](const Image& s) {
        return Near(s, 225, 300, 245, 245, 240) && Near(s, 120, 520, 48, 160, 85);
    }));
    auto click = at(225, 510);
    click.insert(click.end(), {"click", "1"});
    mouse(click);
    // The menu: the blue icon of the first world at the strip's left end and the green "Tap to play".
    ASSERT_TRUE(waitFor("the menu", [](const Image& s) {
        return Near(s, 33, 145, 77, 140, 230) && Near(s, 120, 770, 50, 190, 75);
    }));
    click = at(225, 740);
    click.insert(click.end(), {"click", "1"});
    mouse(click);
    // The gameplay HUD: the player's green and the enemy's red hit-point bars.
    ASSERT_TRUE(waitFor("the gameplay HUD", [](const Image& s) {
        return Near(s, 30, 167, 60, 200, 80) && Near(s, 420, 167, 240, 70, 60);
    }));
    // The encounter starts once its enemies have driven up; the log grows as the game plays.
    const auto gameLog = [&] { return Testing::ReadFile(events); };
    const auto logEnd = std::chrono::steady_clock::now() + 60s;
    while (gameLog().find(" state:Playing") == std::string::npos && std::chrono::steady_clock::now() < logEnd)
        std::this_thread::sleep_for(50ms);
    // Press, drag to aim and hold to fire; release to dodge.
    auto press = at(kWidth / 2, kHeight * 5 / 8);
    press.insert(press.end(), {"mousedown", "1"});
    mouse(press);
    for (const int x : {200, 175, 200, 225, 250, 275, 250})
        mouse(at(x, kHeight * 3 / 5));
    mouse({"mouseup", "1"});

    kill(game.pid, SIGTERM);
    ASSERT_EQ(game.Wait(), 0) << Testing::ReadFile(errors);
    const std::string log = Testing::ReadFile(events);
    EXPECT_NE(log.find(" gdpr_confirmed"), std::string::npos) << log;
    EXPECT_NE(log.find(" level_start level_id=0"), std::string::npos) << log;
    EXPECT_NE(log.find(" state:Playing"), std::string::npos) << log;
}

} // namespace
