// `rovanto --audio-capture FILE`: the flag, and the file a headless run leaves.
#include "runtime/audio/WavFormat.h"
#include "runtime/loop/CommandLine.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The build directory comes from the environment. Without the variable the path is relative to the
// working directory, so a run by hand works only from the build root.
fs::path ProgramPath() {
    const char* binary = std::getenv("ROVANTO_TEST_BINARY_DIR");
    return fs::path(binary != nullptr ? binary : ".") / "app" / "rovanto";
}

// Runs the program through the shell with both display variables removed, so it cannot reach a
// desktop session. The arguments go in as written, so callers quote their own paths. The redirect
// empties the errors file first, so it holds the messages of the latest run only.
int RunProgram(const std::string& arguments, const fs::path& errors) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + ProgramPath().string() + "' " +
                                arguments + " 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    // The value from system() is a wait status, not an exit code, and has to be unpacked. A shell
    // that did not exit normally gives -1, which matches neither the 0 nor the 1 expected below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AudioCaptureFlag, TakesAFileName) {
    using Runtime::ParseCommandLine;
    const std::string_view given[] = {"--headless", "--audio-capture", "run.wav"};
    const auto parsed = ParseCommandLine(given, 1);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->audioCapture, fs::path("run.wav"));
    const std::string_view equals[] = {"--audio-capture=b.wav"};
    EXPECT_EQ(ParseCommandLine(equals, 1).options->audioCapture, fs::path("b.wav"));
    // An empty value after the equals sign and no value at all are separate errors with separate
    // messages.
    const std::string_view empty[] = {"--audio-capture="};
    EXPECT_EQ(ParseCommandLine(empty, 1).error, "'--audio-capture' needs a file name.");
    const std::string_view missing[] = {"--audio-capture"};
    EXPECT_EQ(ParseCommandLine(missing, 1).error, "'--audio-capture' needs a value.");
    EXPECT_NE(Runtime::CommandLineHelp().find("--audio-capture FILE"), std::string::npos);
}

TEST(AudioCaptureFlag, AHeadlessRunWritesOneSecondPerSixtyFrames) {
    ASSERT_TRUE(fs::exists(ProgramPath()))
        << ProgramPath() << " is missing (ctest sets ROVANTO_TEST_BINARY_DIR)";
    Testing::TempDir dir;
    const fs::path capture = dir / "run.wav";
    ASSERT_EQ(RunProgram("--headless --frames 90 --data-dir '" + (dir / "data").string() +
                             "' --audio-capture '" + capture.string() + "'",
                         dir / "errors.txt"),
              0)
        << ReadText(dir / "errors.txt");
    std::ifstream in(capture, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto clip = Runtime::DecodeWav(bytes, "run");
    ASSERT_TRUE(clip) << clip.error;
    EXPECT_EQ(clip.clip->channels(), 2);
    EXPECT_EQ(clip.clip->frequency(), 48000);
    // Each frame adds 48000 / 60 = 800 samples per channel, so 90 frames give 72000, or 1.5
    // seconds.
    EXPECT_EQ(clip.clip->samples(), 90 * 800);

    // The parent directory of this capture is never created, so the file cannot be opened and the
    // run has to end with exit code 1.
    EXPECT_EQ(RunProgram("--headless --frames 1 --data-dir '" + (dir / "data2").string() +
                             "' --audio-capture '" + (dir / "missing" / "run.wav").string() + "'",
                         dir / "errors.txt"),
              1);
    EXPECT_NE(ReadText(dir / "errors.txt").find("--audio-capture: The audio capture file cannot be written"),
              std::string::npos)
        << ReadText(dir / "errors.txt");
}

} // namespace
