#pragma once

#include "core/engine/Application.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/platform/Folders.h"

#include <filesystem>

namespace DataTesting {

// Points the engine's data, persistent and cache folders below `root` and makes the calling
// thread the main thread, as the data layer expects of a started engine.
inline void UseFoldersBelow(const std::filesystem::path& root) {
    Runtime::Folders folders;
    folders.data = root / "data";
    folders.persistent = root / "persistent";
    folders.cache = root / "cache";
    Runtime::SetCurrentFolders(folders);
    Velmora::Engine::Application::CacheRuntimeValues();
    Velmora::Utility::ThreadUtility::SetMainThreadId();
}

} // namespace DataTesting
