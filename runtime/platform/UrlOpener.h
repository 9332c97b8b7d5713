#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Runtime {

// Opens a web address in the system's browser. Only "http:" and "https:" addresses with something
// after "//" and no control characters are taken; anything else ("file:", "javascript:", an
// Android intent, an empty text) is refused with a log line, because an address can come from
// outside (remote values, servers) and must not reach a local file or a script.
//
// On Linux the address goes to `xdg-open` (found on PATH) as its single argument through
// posix_spawnp: no shell ever reads it, so ";", "$()" or quotes in it stay part of the address.
// The child is waited for on a thread of its own, so the game never stalls on the browser and
// never leaves a zombie. Headless runs and tests only record the address.
class UrlOpener {
public:
    enum class Mode : int { Record = 0, System = 1 };

    struct Result {
        bool ok = false;
        std::string message; // why it was refused or failed
        explicit operator bool() const { return ok; }
    };

    UrlOpener() = default;
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // The opener of this run: it records until the desktop switches it to the system's browser.
    [[nodiscard]] static UrlOpener& Current();

    Mode mode = Mode::Record;
    // The program that opens an address (looked up on PATH); tests point it at a fake.
    std::string program = "xdg-open";

    [[nodiscard]] Result Open(std::string_view address);
    // Why an address is refused; empty when it may be opened.
    [[nodiscard]] static std::string Refusal(std::string_view address);

    // Every address taken, in order (both modes).
    [[nodiscard]] std::vector<std::string> Recorded() const;
    void ClearRecorded();
    // Waits until every program started so far has ended (tests, shut-down).
    void WaitForChildren();

private:
    mutable std::mutex mutex_; // guards recorded_ and reapers_: reapers end on their own threads
    std::vector<std::string> recorded_;
    std::vector<std::thread> reapers_;
};

} // namespace Runtime
