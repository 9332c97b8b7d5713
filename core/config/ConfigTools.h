#pragma once

#include "core/config/Config.h"
#include "core/files/TargetDirectory.h"
#include "core/reflection/TypeInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Config {

// Carries the expected digest on the registered type "Velmora.Data.Config.ConfigHash".
struct ConfigHashValueAttribute final : Attribute {
    explicit ConfigHashValueAttribute(std::string hashValue) : HashValue(std::move(hashValue)) {}
    std::string HashValue;
};

// Loads the shipped configuration document "Core/config" once, records whether its text matches
// the digest generated for it at build time, and applies remote patches to it.
//
// A patch applied permanently is stored with its counter-patch (the values it replaced), so that
// it is re-applied at the next load and undone by the next patch; it belongs to the shipped
// document whose digest is stored beside it and is dropped when another document ships. The
// stored state changes as one step: the new files are written aside, the keys are stored and the
// preferences saved (the commit), then the files are moved in place. A crash at any point leaves
// the old or the new state; the next load finishes or discards the step.
class ConfigTools {
public:
    static constexpr std::string_view RelativeConfigPath = "Core/config.json";
    static constexpr Utility::TargetDirectory ConfigTargetDirectory =
        Utility::TargetDirectory::PersistentDataPath;
    static constexpr std::string_view LastPatchFilename = "lastPatch.json";
    static constexpr std::string_view LastCounterPatchFilename = "lastCounterPatch.json";
    static constexpr std::string_view PatchedConfigHashKey = "Core_PatchedConfigHash";
    static constexpr std::string_view LastPatchIdKey = "Core_LastPatchId";
    // Suffix of a stored file written but not yet moved in place.
    static constexpr std::string_view PendingSuffix = ".pending";

    [[nodiscard]] static std::shared_ptr<Config> LoadConfig(bool forceReload = false);
    [[nodiscard]] static std::shared_ptr<Config> LoadConfigFromFile();
    static void ResetConfigCache();
    [[nodiscard]] static std::optional<std::string> LoadConfigText(bool checkReadOnlyAssets = false);
    // Parses the text (an empty document for none) and re-applies the stored patch when it belongs
    // to this document. Invalid JSON in the text is logged and raised again.
    [[nodiscard]] static std::shared_ptr<Config> LoadConfig(const std::optional<std::string>& text);

    // Loads the document for a start of the game, or says why it cannot be used (empty when it
    // can): the shipped file missing, empty, a folder, not valid JSON or not an object, or a node
    // with configuration errors. A stored patch that makes the document unusable is dropped with
    // a warning and the shipped document is used. The nodes converted for the check stay alive
    // until the cache is reset, so services receive the same objects.
    [[nodiscard]] static std::string LoadConfigForStart();
    // The configuration errors of the document's nodes, each prefixed with the node's key.
    [[nodiscard]] static std::vector<std::string> CheckConfig(Config& config);

    // The types the loaded documents convert their nodes with (the global registry by default).
    static void UseTypeRegistry(const TypeRegistry& types) { types_ = &types; }

    [[nodiscard]] static std::string GetConfigHash(const TypeRegistry& types = TypeRegistry::Global());
    [[nodiscard]] static bool ValidateHash(std::string_view text);
    [[nodiscard]] static bool IsConfigFileUnchanged() { return isConfigFileUnchanged_; }
    [[nodiscard]] static bool IsHashValid() { return isConfigFileUnchanged_; }

    // Merges the patch into Core's document (or `config`) and, when `permanent`, stores it.
    static void ApplyPatch(std::string_view patchText, bool permanent);
    static void ApplyPatch(std::string_view patchText, bool permanent, Config& config);
    // The counter-patch of `patch`: per value, the value recorded in `counterPatch`, else the
    // document's current value, else null.
    [[nodiscard]] static std::shared_ptr<PropertyTree>
    ThreeWayMerge(const PropertyTree& patch, const PropertyTree* counterPatch, const PropertyTree* config);

private:
    static void ReapplyStoredPatch(Config& config);
    // Warns about every value of the stored patch that does not convert to its node field's type;
    // false when the patch converts no value at all.
    [[nodiscard]] static bool CheckStoredPatchValues(const PropertyTree& patch, const std::string& id);
    static void RecoverInterruptedStore();
    static void DropStoredPatch();
    [[nodiscard]] static bool StorePatch(std::string_view patchText, const std::string& id,
                                         const PropertyTree& counterPatch);

    static std::shared_ptr<Config> lastLoadedConfig_;
    static bool isConfigFileUnchanged_;
    static const TypeRegistry* types_;
    static std::vector<Instance> checkedNodes_;
};

} // namespace Velmora::Config
