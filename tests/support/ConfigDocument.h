#pragma once

#include "core/config/Config.h"
#include "core/config/ConfigTools.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "runtime/platform/Resources.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

namespace Testing {

// Ships `text` as the configuration document "Core/config" of a resources folder of its own and
// makes it the loaded document, as the framework's start-up would; the former resources and an
// unloaded document come back afterwards.
class ConfigDocument {
public:
    explicit ConfigDocument(std::string_view text) : previous_(Runtime::CurrentResources()) {
        // The document converts nodes through the process-wide registry, filled once as at start-up.
        static const bool registered = [] {
            Velmora::RegisterCoreTypes(Velmora::TypeRegistry::Global());
            return true;
        }();
        (void)registered;
        std::filesystem::create_directories(dir_ / "Core");
        std::ofstream(dir_ / "Core" / "config.json", std::ios::binary) << text;
        Runtime::SetCurrentResources(Runtime::Resources(dir_.Path()));
        config_ = Velmora::Config::ConfigTools::LoadConfig(true);
    }
    ~ConfigDocument() {
        Velmora::Config::ConfigTools::ResetConfigCache();
        Runtime::SetCurrentResources(previous_);
    }
    ConfigDocument(const ConfigDocument&) = delete;
    ConfigDocument& operator=(const ConfigDocument&) = delete;

    [[nodiscard]] Velmora::Config::Config& Config() const { return *config_; }

private:
    TempDir dir_;
    Runtime::Resources previous_;
    std::shared_ptr<Velmora::Config::Config> config_;
};

} // namespace Testing
