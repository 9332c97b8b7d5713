/*
 * Holds the static path strings, which stay empty until CacheRuntimeValues copies the runtime's
 * folders into them. Each call overwrites them without a lock, so it must not overlap with
 * readers.
 */
#include "core/engine/Application.h"

#include "runtime/platform/Folders.h"

namespace Velmora::Engine {

std::string Application::DataPath;
std::string Application::PersistentDataPath;
std::string Application::TemporaryCachePath;
std::string Application::ReadOnlyAssetsPath;
bool Application::IsBatchMode = false;

void Application::CacheRuntimeValues() {
    const auto& folders = Runtime::CurrentFolders();
    DataPath = folders.data.string();
    PersistentDataPath = folders.persistent.string();
    TemporaryCachePath = folders.cache.string();
    ReadOnlyAssetsPath = folders.readOnlyAssets.string();
}

} // namespace Velmora::Engine
