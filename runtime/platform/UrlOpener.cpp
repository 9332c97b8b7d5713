/*
 * Checks a web address, records it and, in System mode, hands it to an external program. Each
 * successful start adds a thread that waits for that child. The mutex covers the record and the
 * list of threads, but not the start itself. WaitForChildren joins the threads, and the destructor
 * detaches those that are left.
 */
#include "runtime/platform/UrlOpener.h"

#include "runtime/base/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace Runtime {
namespace {

// Only `text` is folded, and only A to Z, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

// At exit a browser may still hold its opener; the reapers are let go rather than waited for.
UrlOpener::~UrlOpener() {
    std::lock_guard lock(mutex_);
    for (auto& reaper : reapers_)
        reaper.detach();
}

UrlOpener& UrlOpener::Current() {
    static UrlOpener opener;
    return opener;
}

std::string UrlOpener::Refusal(std::string_view address) {
    if (address.empty())
        return "the address is empty";
    // Without the cast, bytes from 0x80 up, as in UTF-8, would be negative where char is signed
    // and count as control characters.
    for (const char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "the address holds a control character";
    std::size_t rest = 0;
    if (StartsWithNoCase(address, "https://"))
        rest = 8;
    else if (StartsWithNoCase(address, "http://"))
        rest = 7;
    else
        return "only http and https addresses are opened";
    if (address.size() == rest || address[rest] == '/')
        return "the address names no host";
    return {};
}

UrlOpener::Result UrlOpener::Open(std::string_view address) {
    if (const std::string why = Refusal(address); !why.empty()) {
        WriteLog(LogLevel::Warning, "An address was not opened: " + why + ".");
        return {false, why};
    }
    {
        std::lock_guard lock(mutex_);
        recorded_.emplace_back(address);
    }
    if (mode == Mode::Record) {
        WriteLog(LogLevel::Info, "Address to open (recorded only): " + std::string(address));
        return {true, {}};
    }
    const std::string argument(address);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno. Success only means that the
    // program started; its exit status is not looked at.
    if (const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ); error != 0) {
        const std::string why = "'" + program + "' could not be started: " + std::strerror(error);
        WriteLog(LogLevel::Warning, "An address was not opened: " + why + ".");
        return {false, why};
    }
    std::lock_guard lock(mutex_);
    // The pid is captured by value because a detached thread can outlive the opener.
    reapers_.emplace_back([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
    return {true, {}};
}

std::vector<std::string> UrlOpener::Recorded() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

void UrlOpener::ClearRecorded() {
    std::lock_guard lock(mutex_);
    recorded_.clear();
}

void UrlOpener::WaitForChildren() {
    std::vector<std::thread> reapers;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that the joins run without the lock and Open is not held up by a long
        // wait.
        reapers.swap(reapers_);
    }
    for (auto& reaper : reapers)
        reaper.join();
}

} // namespace Runtime
