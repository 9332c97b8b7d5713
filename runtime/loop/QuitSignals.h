#pragma once

namespace Runtime {

// SIGINT and SIGTERM only set a flag here; the loop reads it at the start of each frame and
// quits on the main thread like a closed window.
void InstallQuitSignalHandlers();
[[nodiscard]] bool QuitSignalReceived();
void ClearQuitSignal();

} // namespace Runtime
