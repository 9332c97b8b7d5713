#include "core/config/ConfigTools.h"

#include "core/Core.h"
#include "core/config/ConfigHash.h"
#include "core/files/FileUtility.h"
#include "core/json/InvalidJsonFormatException.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonProperty.h"
#include "core/logging/Log.h"
#include "core/utility/CryptographyUtility.h"
#include "runtime/platform/Resources.h"
#include "runtime/prefs/PreferencesStore.h"

namespace Velmora::Config {
namespace {

using Serialization::Json::InvalidJsonFormatException;
using Serialization::Json::JsonObjectType;
using Serialization::Json::JsonParser;
using Serialization::Json::JsonProperty;
using Utility::FileUtility;

constexpr std::string_view ConfigHashTypeName = "Velmora.Data.Config.ConfigHash";

std::string Pending(std::string_view name) {
    return std::string(name) + std::string(ConfigTools::PendingSuffix);
}

std::optional<std::string> ReadStored(std::string_view name) {
    return FileUtility::ReadTextFile(name, ConfigTools::ConfigTargetDirectory);
}

bool Exists(std::string_view name) {
    return FileUtility::FileExists(name, ConfigTools::ConfigTargetDirectory);
}

void Delete(std::string_view name) {
    if (Exists(name))
        (void)FileUtility::DeleteFile(name, ConfigTools::ConfigTargetDirectory);
}

// Moves a written-aside file in place (each write is atomic on its own).
bool Promote(std::string_view name) {
    const auto text = ReadStored(Pending(name));
    if (!text || !FileUtility::WriteTextFile(name, *text, ConfigTools::ConfigTargetDirectory))
        return false;
    Delete(Pending(name));
    return true;
}

std::shared_ptr<JsonProperty> NullValue() {
    return std::make_shared<JsonProperty>("null", JsonObjectType::Null);
}

std::shared_ptr<JsonProperty> CopyOf(const PropertyTree::Cell& cell) {
    return std::make_shared<JsonProperty>(cell.Value(), JsonParser::KindOf(cell));
}

} // namespace

std::shared_ptr<Config> ConfigTools::lastLoadedConfig_;
bool ConfigTools::isConfigFileUnchanged_ = false;
const TypeRegistry* ConfigTools::types_ = &TypeRegistry::Global();

std::shared_ptr<Config> ConfigTools::LoadConfig(bool forceReload) {
    if (!lastLoadedConfig_ || forceReload)
        lastLoadedConfig_ = LoadConfig(LoadConfigText(false));
    return lastLoadedConfig_;
}

std::shared_ptr<Config> ConfigTools::LoadConfigFromFile() {
    return LoadConfig(LoadConfigText(false));
}

void ConfigTools::ResetConfigCache() {
    lastLoadedConfig_.reset();
}

std::optional<std::string> ConfigTools::LoadConfigText(bool checkReadOnlyAssets) {
    if (checkReadOnlyAssets)
        if (auto text =
                FileUtility::ReadTextFile(RelativeConfigPath, Utility::TargetDirectory::ReadOnlyAssets))
            return text;
    std::string_view resource = RelativeConfigPath;
    resource.remove_suffix(std::string_view(".json").size());
    auto text = Runtime::CurrentResources().LoadText(resource);
    if (!text || text->empty()) {
        Log::Warning("Local config not found");
        return std::nullopt;
    }
    isConfigFileUnchanged_ = ValidateHash(*text);
    return text;
}

std::shared_ptr<Config> ConfigTools::LoadConfig(const std::optional<std::string>& text) {
    if (!text)
        return std::make_shared<Config>(*types_);
    std::shared_ptr<PropertyTree> tree;
    try {
        tree = JsonParser::ParseJsonToPropertyTree(*text);
    } catch (const InvalidJsonFormatException&) {
        Log::Error("Corrupted config file. Check config.json.");
        throw;
    }
    auto config = std::make_shared<Config>(*tree, *types_);
    ReapplyStoredPatch(*config);
    return config;
}

std::string ConfigTools::GetConfigHash(const TypeRegistry& types) {
    const TypeInfo* type = types.GetType(ConfigHashTypeName);
    const auto* value = type != nullptr ? type->Get<ConfigHashValueAttribute>() : nullptr;
    return value != nullptr ? value->HashValue : std::string();
}

bool ConfigTools::ValidateHash(std::string_view text) {
    return CryptographyUtility::MD5(text) == GetConfigHash();
}

// --- stored patch ------------------------------------------------------------------------------

void ConfigTools::RecoverInterruptedStore() {
    const auto pendingPatch = ReadStored(Pending(LastPatchFilename));
    const auto& preferences = Runtime::PreferencesStore::Instance();
    if (pendingPatch && CryptographyUtility::MD5(*pendingPatch) == preferences.GetString(LastPatchIdKey)) {
        // The keys were saved: the new state is the valid one, finish moving it in place.
        if (Exists(Pending(LastCounterPatchFilename)))
            (void)Promote(LastCounterPatchFilename);
        (void)Promote(LastPatchFilename);
        return;
    }
    Delete(Pending(LastCounterPatchFilename));
    Delete(Pending(LastPatchFilename));
}

void ConfigTools::DropStoredPatch() {
    Delete(LastPatchFilename);
    Delete(LastCounterPatchFilename);
    auto& preferences = Runtime::PreferencesStore::Instance();
    preferences.SetString(PatchedConfigHashKey, "");
    preferences.SetString(LastPatchIdKey, "");
    if (const auto saved = preferences.Save(); !saved)
        Log::ErrorFormat("Could not save patch on the disk because of I/O Exception\n{0}", saved.message);
}

void ConfigTools::ReapplyStoredPatch(Config& config) {
    RecoverInterruptedStore();
    if (!Exists(LastPatchFilename))
        return;
    if (GetConfigHash() != Runtime::PreferencesStore::Instance().GetString(PatchedConfigHashKey)) {
        DropStoredPatch(); // another shipped document: the patch was made for the old one
        return;
    }
    const auto text = ReadStored(LastPatchFilename);
    if (!text || text->empty())
        return;
    std::shared_ptr<PropertyTree> patch;
    try {
        patch = JsonParser::ParseJsonToPropertyTree(*text);
    } catch (const InvalidJsonFormatException& error) {
        Log::ErrorFormat("Stored config patch is corrupted and was deleted; using the shipped config.\n{0}",
                         error.Message());
        DropStoredPatch();
        return;
    }
    config.Update(*patch);
}

bool ConfigTools::StorePatch(std::string_view patchText, const std::string& id,
                             const PropertyTree& counterPatch) {
    auto& preferences = Runtime::PreferencesStore::Instance();
    const auto discard = [] {
        Delete(Pending(LastCounterPatchFilename));
        Delete(Pending(LastPatchFilename));
    };
    if (!FileUtility::WriteTextFile(Pending(LastCounterPatchFilename),
                                    JsonParser::GetJsonFromPropertyTree(counterPatch),
                                    ConfigTargetDirectory) ||
        !FileUtility::WriteTextFile(Pending(LastPatchFilename), patchText, ConfigTargetDirectory)) {
        discard();
        return false;
    }
    const std::string oldId = preferences.GetString(LastPatchIdKey);
    const std::string oldHash = preferences.GetString(PatchedConfigHashKey);
    preferences.SetString(LastPatchIdKey, id);
    preferences.SetString(PatchedConfigHashKey, GetConfigHash());
    if (const auto saved = preferences.Save(); !saved) {
        preferences.SetString(LastPatchIdKey, oldId);
        preferences.SetString(PatchedConfigHashKey, oldHash);
        discard();
        return false;
    }
    return Promote(LastCounterPatchFilename) && Promote(LastPatchFilename);
}

// --- patches ---------------------------------------------------------------------------------

void ConfigTools::ApplyPatch(std::string_view patchText, bool permanent) {
    ApplyPatch(patchText, permanent, Core::Config() ? *Core::Config() : *LoadConfig());
}

void ConfigTools::ApplyPatch(std::string_view patchText, bool permanent, Config& config) {
    RecoverInterruptedStore();
    auto& preferences = Runtime::PreferencesStore::Instance();
    const std::string id = CryptographyUtility::MD5(patchText);
    const std::string storedId = preferences.GetString(LastPatchIdKey);
    const bool patchInStore = Exists(LastPatchFilename);
    if (!storedId.empty() && storedId == id && patchInStore) {
        Log::Info("New patch is identical to currently applied one");
        return;
    }
    const auto invalid = [](const InvalidJsonFormatException& error) {
        Log::ErrorFormat("Unable to apply patch. Invalid json format. Details in exception:\n{0}",
                         error.Message());
    };
    std::shared_ptr<PropertyTree> patch;
    try {
        patch = JsonParser::ParseJsonToPropertyTree(patchText);
    } catch (const InvalidJsonFormatException& error) {
        invalid(error);
        return;
    }
    const auto stored = [&](const PropertyTree& counterPatch) {
        if (permanent && !StorePatch(patchText, id, counterPatch))
            Log::Error("Could not save patch on the disk because of I/O Exception");
    };

    if (patchInStore && preferences.GetString(PatchedConfigHashKey) == GetConfigHash()) {
        const auto counterText = ReadStored(LastCounterPatchFilename);
        if (!counterText || counterText->empty()) {
            Log::Error(
                "Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!");
            return;
        }
        std::shared_ptr<PropertyTree> counterPatch;
        try {
            counterPatch = JsonParser::ParseJsonToPropertyTree(*counterText);
        } catch (const InvalidJsonFormatException& error) {
            // The stored state cannot be undone any more: it is dropped so that the next launch
            // starts from the shipped document.
            invalid(error);
            DropStoredPatch();
            return;
        }
        stored(*ThreeWayMerge(*patch, counterPatch.get(), &config));
        // Values of the previous patch that this one does not set go back to their values before
        // any patch, in the same merge that sets the new values.
        counterPatch->Update(*patch);
        config.Update(*counterPatch);
        return;
    }
    stored(*ThreeWayMerge(*patch, &config, &config));
    config.Update(*patch);
}

std::shared_ptr<PropertyTree> ConfigTools::ThreeWayMerge(const PropertyTree& patch,
                                                         const PropertyTree* counterPatch,
                                                         const PropertyTree* config) {
    auto merged = std::make_shared<PropertyTree>();
    merged->HasSequentialLayout(patch.HasSequentialLayout());
    for (const auto& [key, subPatch] : patch.PropertyTrees()) {
        const auto counterTree = counterPatch != nullptr ? counterPatch->PropertyTrees().Find(key) : nullptr;
        const auto configTree = config != nullptr ? config->PropertyTrees().Find(key) : nullptr;
        if (counterTree != nullptr || configTree != nullptr)
            merged->AddPropertyTree(key, ThreeWayMerge(*subPatch,
                                                       counterTree != nullptr ? counterTree->get() : nullptr,
                                                       configTree != nullptr ? configTree->get() : nullptr));
        else
            merged->AddProperty(key, NullValue());
    }
    for (const auto& [key, cell] : patch.Properties()) {
        (void)cell;
        const auto counterCell = counterPatch != nullptr ? counterPatch->Properties().Find(key) : nullptr;
        const auto configCell = config != nullptr ? config->Properties().Find(key) : nullptr;
        if (counterCell != nullptr)
            merged->AddProperty(key, CopyOf(**counterCell));
        else if (configCell != nullptr)
            merged->AddProperty(key, CopyOf(**configCell));
        else
            merged->AddProperty(key, NullValue());
    }
    return merged;
}

} // namespace Velmora::Config
