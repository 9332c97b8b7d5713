#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Testing {

// The built rovanto program (ctest sets ROVANTO_TEST_BINARY_DIR).
[[nodiscard]] std::filesystem::path ProgramPath();
[[nodiscard]] std::optional<std::filesystem::path> FindOnPath(const std::string& name);

// A child process with stderr in a file and stdout dropped; killed on destruction if still running.
// `display` empty means no DISPLAY at all. A windowed child runs with leak detection off: the
// system's GL driver and D-Bus keep allocations past exit (in unloaded modules a suppression cannot
// name); sanitizer builds check leaks headless.
class Child {
public:
    static Child Spawn(const std::vector<std::string>& args, const std::string& display,
                       const std::filesystem::path& errors);
    Child(Child&& other) noexcept : pid(other.pid) { other.pid = -1; }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // The exit code (128 + signal when killed), or none if it did not end in time.
    std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(30));

    pid_t pid = -1;

private:
    Child() = default;
};

// A private X server of one 24-bit screen; it tells us its display number through a pipe.
// With `framebufferFolder`, the screen is also kept in that folder as an XWD file ("Xvfb_screen0"),
// so a test can read what is shown.
class Xvfb {
public:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 960;

    explicit Xvfb(const std::filesystem::path& program,
                  const std::optional<std::filesystem::path>& framebufferFolder = std::nullopt);
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    ~Xvfb();

    std::string display; // ":N", empty if the server did not start

private:
    pid_t pid_ = -1;
};

} // namespace Testing
