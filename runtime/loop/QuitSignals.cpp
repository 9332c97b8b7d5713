/*
 * Turns SIGINT and SIGTERM into one process-wide atomic flag that ordinary code can poll and
 * reset; several signals before a reset count as one.
 */
#include "runtime/loop/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace Runtime {
namespace {

std::atomic<bool> received{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnQuitSignal(int /*signal*/) {
    received.store(true, std::memory_order_relaxed);
}

} // namespace

void InstallQuitSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // With this flag, interrupted calls such as a blocking read resume rather than fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignalReceived() {
    return received.load(std::memory_order_relaxed);
}

void ClearQuitSignal() {
    received.store(false, std::memory_order_relaxed);
}

} // namespace Runtime
