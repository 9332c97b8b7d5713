#pragma once

#include "assets/AssetsTypes.h"
#include "core/engine/Application.h"
#include "core/reflection/TypeRegistry.h"
#include "core/utility/ThreadUtility.h"
#include "tests/support/ConfigDocument.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace Testing {

// A configuration document with the assets module registered, and a persistent data folder of
// its own, as the framework's start-up would leave them.
class AssetsWorld {
public:
    explicit AssetsWorld(std::string_view document = "{}") : document_(document) {
        static const bool registered = [] {
            Velmora::Assets::RegisterAssetsTypes(Velmora::TypeRegistry::Global());
            return true;
        }();
        (void)registered;
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        previous_ = Velmora::Engine::Application::PersistentDataPath;
        Velmora::Engine::Application::PersistentDataPath = folder_.Path().string();
    }
    ~AssetsWorld() { Velmora::Engine::Application::PersistentDataPath = previous_; }
    AssetsWorld(const AssetsWorld&) = delete;
    AssetsWorld& operator=(const AssetsWorld&) = delete;

    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return folder_ / relative;
    }
    [[nodiscard]] bool Exists(const std::filesystem::path& relative) const {
        return std::filesystem::exists(folder_ / relative);
    }
    // Writes a file below the persistent folder, creating its folders.
    void Put(const std::filesystem::path& relative, std::string_view bytes) const {
        std::filesystem::create_directories((folder_ / relative).parent_path());
        WriteFile(folder_ / relative, bytes);
    }

private:
    ConfigDocument document_;
    TempDir folder_;
    std::string previous_;
};

// Pumps the main-thread queue until `done` holds (at most ten seconds).
inline bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace Testing
