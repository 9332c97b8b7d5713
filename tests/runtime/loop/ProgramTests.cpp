// Runs the rovanto program itself: headless, and in a window on a private Xvfb display.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path ProgramPath() {
    const char* binary = std::getenv("ROVANTO_TEST_BINARY_DIR");
    return fs::path(binary != nullptr ? binary : ".") / "app" / "rovanto";
}

std::optional<fs::path> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (fs::path candidate = fs::path(folder) / name; access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return std::nullopt;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A child process with stderr in a file; `display` empty means no DISPLAY at all.
struct Child {
    pid_t pid = -1;
    fs::path errors;

    static Child Spawn(const std::vector<std::string>& args, const std::string& display,
                       const fs::path& errors) {
        Child child;
        child.errors = errors;
        child.pid = fork();
        if (child.pid == 0) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, STDERR_FILENO);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            if (display.empty()) {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
            } else {
                setenv("DISPLAY", display.c_str(), 1);
                unsetenv("WAYLAND_DISPLAY");
                // The system's GL driver and D-Bus keep allocations past exit (in unloaded
                // modules a suppression cannot name); sanitizer builds check leaks headless.
                setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
            }
            std::vector<char*> argv;
            for (const auto& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return child;
    }

    // The exit code, or none if it did not end in time (it is killed then).
    std::optional<int> Wait(std::chrono::milliseconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? std::optional(WEXITSTATUS(status))
                                         : std::optional(128 + WTERMSIG(status));
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// A private X server for the test; it tells us its display number through a pipe.
struct Xvfb {
    pid_t pid = -1;
    std::string display;

    explicit Xvfb(const fs::path& program) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "640x960x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(ProgramTest, HeadlessRunsAndBadFlags) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* inErrors;
    };
    ASSERT_TRUE(fs::exists(ProgramPath()))
        << ProgramPath() << " is missing (ctest sets ROVANTO_TEST_BINARY_DIR)";
    Testing::TempDir data;
    const std::string program = ProgramPath().string();
    const std::vector<Case> cases = {
        {{program, "--headless", "--frames", "600", "--data-dir", data.Path().string()},
         0,
         "Ran 600 frames."},
        {{program, "--data-dir", data.Path().string(), "--log-level", "info"},
         0,
         "Ran 600 frames."}, // no display
        {{program, "--frames", "many"}, 2, "'--frames' needs a whole number"},
        {{program, "--help"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Child child = Child::Spawn(c.args, "", data / "errors.txt");
        EXPECT_EQ(child.Wait(), c.exitCode);
        EXPECT_NE(ReadFile(data / "errors.txt").find(c.inErrors), std::string::npos)
            << ReadFile(data / "errors.txt");
    }
    EXPECT_TRUE(fs::is_directory(data / "cache"));
}

TEST(ProgramTest, WindowPresentsFramesAndQuitsCleanly) {
    ASSERT_TRUE(fs::exists(ProgramPath()))
        << ProgramPath() << " is missing (ctest sets ROVANTO_TEST_BINARY_DIR)";
    const auto program = FindOnPath("Xvfb");
    if (!program)
        GTEST_SKIP() << "Xvfb is not installed";
    Xvfb server(*program);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    Testing::TempDir data;
    const std::string rovanto = ProgramPath().string();

    // A frame limit ends the run like a closed window.
    {
        Child child = Child::Spawn({rovanto, "--frames", "5", "--data-dir", data.Path().string()},
                                   server.display, data / "limit.txt");
        EXPECT_EQ(child.Wait(), 0);
        const std::string errors = ReadFile(data / "limit.txt");
        EXPECT_NE(errors.find("First frame presented."), std::string::npos) << errors;
        EXPECT_NE(errors.find("Ran 5 frames."), std::string::npos) << errors;
    }
    // SIGTERM (and SIGINT) quit on the main thread, with exit code 0.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const fs::path errors = data / ("signal" + std::to_string(signal) + ".txt");
        Child child = Child::Spawn({rovanto, "--data-dir", data.Path().string()}, server.display, errors);
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (ReadFile(errors).find("First frame presented.") == std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        kill(child.pid, signal);
        EXPECT_EQ(child.Wait(), 0);
        EXPECT_NE(ReadFile(errors).find("Ran "), std::string::npos);
    }
}

} // namespace
