// The same still scene drawn by rovanto in an SDL2 window on a private Xvfb display and headless:
// the window's screenshot, and what the X screen shows inside the window, match the headless frame.
// And the game in a window, played only through real X mouse events (xdotool), as a person would.
#include "runtime/image/Image.h"
#include "runtime/loop/DesktopBackend.h"

#include "tests/support/FileText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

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

// Where an enemy is on the screen, as the eye finds it: the biggest of the olive gunner figures in
// the upper half (the crosshair's reach), which is the nearest; the aim is the figure's middle.
std::optional<glm::ivec2> FindEnemy(const Image& screen) {
    std::vector<glm::ivec2> olive;
    for (int y = 120; y < screen.height / 2; y += 3)
        for (int x = 0; x < screen.width; x += 3) {
            const std::uint8_t* p = screen.At(x, y);
            const int r = p[0], g = p[1], b = p[2];
            if (g > 14 && g < 150 && b * 100 < g * 65 && r * 100 > g * 75 && r * 100 <= g * 105)
                olive.emplace_back(x, y);
        }
    if (olive.size() < 8)
        return std::nullopt;
    const auto close = [](glm::ivec2 a, glm::ivec2 b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) < 50; };
    std::size_t best = 0, bestCount = 0;
    for (std::size_t i = 0; i < olive.size(); ++i) {
        const auto count = static_cast<std::size_t>(
            std::count_if(olive.begin(), olive.end(), [&](glm::ivec2 point) { return close(point, olive[i]); }));
        if (count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    glm::ivec2 sum{0, 0};
    for (const glm::ivec2 point : olive)
        if (close(point, olive[best]))
            sum += point;
    return glm::min(sum / static_cast<int>(bestCount), glm::ivec2(screen.width, screen.height / 2 - 2));
}

// The marker the display puts on a grenade stuck to the car: a yellow diamond the finger taps,
// told from the yellow damage numbers by its size (the densest yellow square of the screen).
std::optional<glm::ivec2> FindGrenadeMarker(const Image& screen) {
    std::vector<glm::ivec2> yellow;
    for (int y = 100; y < screen.height - 100; y += 2)
        for (int x = 0; x < screen.width; x += 2) {
            const std::uint8_t* p = screen.At(x, y);
            if (p[0] > 170 && p[1] > 120 && p[2] < 110 && p[0] >= p[1] && p[0] - p[1] < 90)
                yellow.emplace_back(x, y);
        }
    const auto near = [](glm::ivec2 a, glm::ivec2 b) { return std::abs(a.x - b.x) < 16 && std::abs(a.y - b.y) < 16; };
    for (const glm::ivec2 centre : yellow) {
        glm::ivec2 sum{0, 0};
        int count = 0;
        for (const glm::ivec2 point : yellow)
            if (near(point, centre)) {
                sum += point;
                ++count;
            }
        if (count >= 110) // most of a 32-pixel square, at every second pixel
            return sum / count;
    }
    return std::nullopt;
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
    // The level, played as a person plays it: the finger pressed low on the screen drags the
    // crosshair (twice as far as the finger moves) onto an enemy's gunner and holds to fire. The
    // gunners are found on the screen by their olive colour; the crosshair is first pushed into
    // the top left corner, where its limits hold it, so its place is known from the finger's
    // moves from then on. When no gunner shows, the crosshair sweeps the upper half. A grenade stuck
    // to the car is tapped off (its first time stops the game until it is).
    const auto gameLog = [&] { return Testing::ReadFile(events); };
    const auto ended = [&] {
        const std::string text = gameLog();
        return text.find(" level_completed ") != std::string::npos || text.find(" level_failed ") != std::string::npos;
    };
    glm::ivec2 finger{0, 0};
    glm::ivec2 crosshair{0, 0};
    const auto move = [&](glm::ivec2 to) {
        mouse(at(to.x, to.y));
        crosshair = glm::clamp(crosshair + 2 * (to - finger), glm::ivec2(0, 0), glm::ivec2(kWidth, kHeight / 2));
        finger = to;
    };
    const auto press = [&] {
        finger = {kWidth * 3 / 4, kHeight * 3 / 4};
        auto down = at(finger.x, finger.y);
        down.insert(down.end(), {"mousedown", "1"});
        mouse(down);
        // Far enough up and left that the crosshair stops in the corner from anywhere.
        const glm::ivec2 from = finger;
        for (int step = 1; step <= 6; ++step)
            move(from - step * glm::ivec2(kWidth / 10, kHeight / 13));
        crosshair = {0, 0};
    };
    press();
    int sweep = 0;
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
        const auto screen = ReadScreenRect(data / "screen" / "Xvfb_screen0", left, top, kWidth, kHeight);
        // A grenade stuck to the car: the finger lifts and taps its marker, then presses again.
        if (const auto grenade = screen ? FindGrenadeMarker(*screen) : std::nullopt) {
            mouse({"mouseup", "1"});
            auto tap = at(grenade->x, grenade->y);
            tap.insert(tap.end(), {"click", "1"});
            mouse(tap);
            press();
            std::this_thread::sleep_for(100ms);
            continue;
        }
        glm::ivec2 target{0, 0};
        if (const auto enemy = screen ? FindEnemy(*screen) : std::nullopt)
            target = *enemy;
        else
            target = {(sweep++ % 2 == 0) ? kWidth / 4 : kWidth * 3 / 4, kHeight * 2 / 5};
        glm::ivec2 to = finger + (target - crosshair) / 2;
        if (to.x < 20 || to.x > kWidth - 20 || to.y < 20 || to.y > kHeight - 20) {
            mouse({"mouseup", "1"}); // the finger lifted: the crosshair stays where it is
            press();
            continue;
        }
        move(to);
        std::this_thread::sleep_for(60ms);
    }
    mouse({"mouseup", "1"});
    EXPECT_TRUE(ended()) << "the level never ended\n" << gameLog() << Testing::ReadFile(errors);
    // The result window: the game's view behind a dark blue panel down the screen's left side.
    EXPECT_TRUE(waitFor("the result window", [](const Image& s) {
        for (const int y : {300, 450, 600, 750})
            if (const std::uint8_t* p = s.At(12, y); !(p[0] < 70 && p[1] < 75 && p[2] > p[0] + 12))
                return false;
        return true;
    }));

    kill(game.pid, SIGTERM);
    ASSERT_EQ(game.Wait(), 0) << Testing::ReadFile(errors);
    const std::string log = Testing::ReadFile(events);
    EXPECT_NE(log.find(" gdpr_confirmed"), std::string::npos) << log;
    EXPECT_NE(log.find(" level_start level_id=0"), std::string::npos) << log;
    EXPECT_NE(log.find(" state:Playing"), std::string::npos) << log;
    EXPECT_NE(log.find(" state:LevelEnd"), std::string::npos) << log;
    EXPECT_NE(log.find(" level_completed level_id=0"), std::string::npos) << log;
}

} // namespace
