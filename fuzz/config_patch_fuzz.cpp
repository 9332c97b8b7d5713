// Any bytes as a shipped configuration document and a stored remote patch, through the start-up's
// load: the text checks, the re-applied patch and the node conversion of every registered node.
// Refusing the document is expected; a crash, an escaping error or a document accepted although
// its nodes report configuration errors is not.
//
// Input: the document, a 0x01 byte, the patch (none without the byte).
#include "assets/AssetsTypes.h"
#include "audio/AudioTypes.h"
#include "core/config/ConfigTools.h"
#include "core/engine/Application.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "core/utility/CryptographyUtility.h"
#include "core/utility/ThreadUtility.h"
#include "data/DataTypes.h"
#include "localization/LocalizationTypes.h"
#include "runtime/platform/Folders.h"
#include "runtime/platform/Resources.h"
#include "runtime/prefs/PreferencesStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using Velmora::Config::ConfigTools;

// Sets up the process once, on the first input: a new temporary folder, the registered types, the
// main thread, and the resource and data folders. Later inputs reuse all this and only replace
// files inside.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/config-patch-fuzz-XXXXXX";
        const std::filesystem::path made = ::mkdtemp(pattern);
        std::filesystem::create_directories(made / "res" / "Core");
        std::filesystem::create_directories(made / "data");
        auto& types = Velmora::TypeRegistry::Global();
        Velmora::RegisterCoreTypes(types);
        Velmora::Data::RegisterDataTypes(types);
        Velmora::Assets::RegisterAssetsTypes(types);
        Velmora::Audio::RegisterAudioTypes(types);
        Velmora::Localization::RegisterLocalizationTypes(types);
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        Runtime::SetCurrentResources(Runtime::Resources(made / "res"));
        Runtime::Folders folders;
        folders.data = folders.persistent = made / "data";
        folders.cache = made / "data" / "cache";
        Runtime::SetCurrentFolders(folders);
        Velmora::Engine::Application::CacheRuntimeValues();
        return made;
    }();
    return folder;
}

// Binary mode keeps the input bytes unchanged, and trunc leaves no tail of a longer earlier input.
// The temporary stream closes at the end of the statement, so the data is flushed before the
// loader opens the file.
void Write(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& folder = Folder();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Only the first 0x01 splits: {} 0x01 [] gives the document {} and the patch []. Without the
    // byte, split is npos and substr(0, npos) takes the whole input.
    const auto split = input.find('\x01');
    Write(folder / "res" / "Core" / "config.json", input.substr(0, split));
    auto& store = Runtime::PreferencesStore::Instance();
    // Preferences and patch files are cleared for each input; otherwise a result could depend on
    // the inputs before it and would not repeat alone.
    store.DeleteAll();
    std::error_code error;
    std::filesystem::remove(folder / "data" / ConfigTools::LastPatchFilename, error);
    std::filesystem::remove(folder / "data" / ConfigTools::LastCounterPatchFilename, error);
    if (split != std::string_view::npos) {
        const std::string_view patch = input.substr(split + 1);
        Write(folder / "data" / ConfigTools::LastPatchFilename, patch);
        Write(folder / "data" / ConfigTools::LastCounterPatchFilename, "{}");
        // The id is the MD5 of the patch just written, and the config hash is asked for after the
        // document is in place, so that both describe this input.
        store.SetString(ConfigTools::LastPatchIdKey, Velmora::CryptographyUtility::MD5(patch));
        store.SetString(ConfigTools::PatchedConfigHashKey, ConfigTools::GetConfigHash());
    }
    const std::string problem = ConfigTools::LoadConfigForStart();
    // An empty problem means the document was accepted; it must then load and check without
    // errors, or the trap stops the fuzzer.
    if (problem.empty()) {
        const auto config = ConfigTools::LoadConfig();
        if (!config || !ConfigTools::CheckConfig(*config).empty())
            __builtin_trap();
    }
    // The next input writes its document to the same path, so nothing cached from this one may
    // remain.
    ConfigTools::ResetConfigCache();
    return 0;
}
