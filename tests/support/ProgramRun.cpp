/*
 * Starts programs with fork and execv and ties their lifetime to C++ objects. Child redirects the
 * output, sets up the display variables and is polled by Wait(); Xvfb starts a display server and
 * learns its number over a pipe. A test can pass that number to Child::Spawn() as `display`,
 * keeping the Xvfb object alive as long as the child needs the screen.
 */
#include "tests/support/ProgramRun.h"

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Testing {

namespace fs = std::filesystem;

fs::path ProgramPath() {
    const char* binary = std::getenv("ROVANTO_TEST_BINARY_DIR");
    return fs::path(binary != nullptr ? binary : ".") / "app" / "rovanto";
}

std::optional<fs::path> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin");
    // Folders are tried in PATH order and the first executable match wins.
    for (std::string folder; std::getline(folders, folder, ':');)
        if (fs::path candidate = fs::path(folder) / name; access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return std::nullopt;
}

Child Child::Spawn(const std::vector<std::string>& args, const std::string& display, const fs::path& errors) {
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        unsetenv("WAYLAND_DISPLAY");
        if (display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
        }
        // The pointers borrow the strings in `args`, and execv needs a null pointer at the end of
        // the list. It returns only on failure; _exit then ends the forked copy without running
        // the parent's exit handlers or flushing its buffers a second time.
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

std::optional<int> Child::Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        // WNOHANG makes this a poll, so the time limit can be kept. Once the child is reaped its
        // pid may be reused, so it is cleared to stop the destructor from signalling it. An exit
        // with 3 gives 3, an end by SIGKILL (9) gives 137.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? std::optional(WEXITSTATUS(status))
                                     : std::optional(128 + WTERMSIG(status));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

Child::~Child() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

Xvfb::Xvfb(const fs::path& program, const std::optional<fs::path>& framebufferFolder) {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
    std::vector<std::string> args = {
        program.string(), "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"};
    if (framebufferFolder) {
        args.emplace_back("-fbdir");
        args.push_back(framebufferFolder->string());
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent has to drop its copy of the write end; otherwise the read below would never see
    // the end of the pipe if the server quits without writing. An answer of "99" and a newline
    // becomes ":99".
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    close(fds[0]);
    if (!number.empty())
        display = ":" + number;
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace Testing
