#pragma once

#include <string>

namespace Velmora::Engine {

// Copies of the application's folder paths and run mode, readable without asking the runtime
// (also from worker threads once cached). CacheRuntimeValues runs on the main thread at start.
class Application {
public:
    static constexpr bool ApplicationIsPlaying = true;
    static constexpr bool IsDevelopmentBuild = false;

    // Copies the runtime's data, persistent, cache and read-only asset folders; the batch-mode
    // flag (a headless run) is set by the application itself.
    static void CacheRuntimeValues();

    static std::string DataPath;
    static std::string PersistentDataPath;
    static std::string TemporaryCachePath;
    static std::string ReadOnlyAssetsPath;
    static bool IsBatchMode;
};

} // namespace Velmora::Engine
