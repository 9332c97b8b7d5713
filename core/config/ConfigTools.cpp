/*
 * Loads the shipped configuration, lays the stored patch over it and applies new patches to the
 * running document. A start first checks the shipped text by itself, then builds the patched
 * document and checks its nodes, and falls back to the shipped content when the patch makes it
 * unusable. With each permanent patch a counter-patch is stored, holding the values from before
 * any patch, so that the next patch can undo the previous one. The two files and the two
 * preference keys that describe them have to agree; RecoverInterruptedStore restores that
 * agreement and therefore runs before they are read.
 */
#include "core/config/ConfigTools.h"

#include "core/Core.h"
#include "core/config/ConfigHash.h"
#include "core/config/ConfigNode.h"
#include "core/files/FileUtility.h"
#include "core/json/InvalidJsonFormatException.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonAttributes.h"
#include "core/json/JsonProperty.h"
#include "core/json/JsonScalar.h"
#include "core/json/JsonSerializer.h"
#include "core/logging/Log.h"
#include "core/reflection/ObsoleteAttribute.h"
#include "core/text/Format.h"
#include "core/utility/CryptographyUtility.h"
#include "runtime/platform/Resources.h"
#include "runtime/prefs/PreferencesStore.h"

#include <filesystem>
#include <functional>
#include <set>

namespace Velmora::Config {
namespace {

using Serialization::Json::InvalidJsonFormatException;
using Serialization::Json::JsonObjectType;
using Serialization::Json::JsonParser;
using Serialization::Json::JsonProperty;
using Utility::FileUtility;

// GetConfigHash finds the class by this text, so it has to equal the registered name exactly;
// otherwise the hash reads as empty.
constexpr std::string_view ConfigHashTypeName = "Velmora.Data.Config.ConfigHash";

// The name under which a file is written aside before it replaces the one in use.
std::string Pending(std::string_view name) {
    return std::string(name) + std::string(ConfigTools::PendingSuffix);
}

std::optional<std::string> ReadStored(std::string_view name) {
    return FileUtility::ReadTextFile(name, ConfigTools::ConfigTargetDirectory);
}

bool Exists(std::string_view name) {
    return FileUtility::FileExists(name, ConfigTools::ConfigTargetDirectory);
}

// Looks first, so that a file that is not there is no failure. The result of the deletion is
// ignored.
void Delete(std::string_view name) {
    if (Exists(name))
        (void)FileUtility::DeleteFile(name, ConfigTools::ConfigTargetDirectory);
}

// Moves a written-aside file in place (each write is atomic on its own).
bool Promote(std::string_view name) {
    const auto text = ReadStored(Pending(name));
    if (!text || !FileUtility::WriteTextFile(name, *text, ConfigTools::ConfigTargetDirectory))
        return false;
    // The copy written aside goes only after the final file is written. If that write fails, the
    // copy stays for RecoverInterruptedStore to try again.
    Delete(Pending(name));
    return true;
}

// In a counter-patch, null marks a key that had no value before the patch.
std::shared_ptr<JsonProperty> NullValue() {
    return std::make_shared<JsonProperty>("null", JsonObjectType::Null);
}

// Makes a cell of its own with the same text and kind, so that the counter-patch does not share
// cells with the live document.
std::shared_ptr<JsonProperty> CopyOf(const PropertyTree::Cell& cell) {
    return std::make_shared<JsonProperty>(cell.Value(), JsonParser::KindOf(cell));
}

struct NodeType {
    std::string key;
    const TypeInfo* type = nullptr;
};

// Every registered configuration node class with its key, one per key (a former class name that
// only keeps old nodes loading shares its successor's key).
std::vector<NodeType> NodeTypes(const TypeRegistry& types) {
    std::vector<NodeType> nodes;
    const TypeInfo* base = types.Find<ConfigNode>();
    if (base == nullptr)
        return nodes;
    std::set<std::string, std::less<>> keys;
    for (const TypeInfo* type : types.GetInheritingTypes(*base)) {
        // The key can only be read from an object, so classes that cannot be created are left out,
        // and so are the obsolete ones, whose key belongs to their successor.
        if (type->IsAbstract() || !type->CanCreate() || type->Has<ObsoleteAttribute>())
            continue;
        // Key() is a virtual method, so a short-lived object is created just to ask for it.
        const Instance probe = types.CreateInstance(type);
        const auto* node =
            probe ? static_cast<const ConfigNode*>(TypeRegistry::Upcast(probe.object.get(), *type, *base))
                  : nullptr;
        // The set lets the first class with a key through and drops later ones. A class with an
        // empty key has no place in the document.
        if (node != nullptr && !node->Key().empty() && keys.insert(node->Key()).second)
            nodes.push_back({node->Key(), type});
    }
    return nodes;
}

// Goes through the fields twice, so that a real name wins over an alias wherever it stands. If
// field "a" has the alias "b" and there is also a field "b", the key "b" gives the second one.
const FieldInfo* FieldNamed(const TypeInfo& type, std::string_view key) {
    const auto fields = Serialization::Json::JsonSerializer::GetSerializableFields(type);
    for (const FieldRef& field : fields)
        if (field.field->name == key)
            return field.field;
    for (const FieldRef& field : fields)
        if (const auto* alias = field.field->Get<Serialization::Json::SerializeToJsonAsAttribute>();
            alias != nullptr && alias->Alias == key)
            return field.field;
    return nullptr;
}

// Walks a tree (a document or a patch) along the node class it fills and sorts its values into
// those the JSON reader converts and those it drops, each reported with its path. Keys the class
// does not know are left out: the reader skips them.
class ValueCheck {
public:
    using Report = std::function<void(const std::string& path, std::string_view value, std::string_view why)>;
    ValueCheck(const TypeRegistry& types, Report report) : types_(types), report_(std::move(report)) {}

    // Goes down the patch and the type together, looking through a pointer at the type it points
    // to. The path grows with each step, as in "BuildInfo/build", and is what the report shows.
    void Tree(const TypeInfo& declared, const PropertyTree& patch, const std::string& path) {
        const TypeInfo& type = declared.Kind() == TypeKind::Pointer && declared.ElementType() != nullptr
                                   ? *declared.ElementType()
                                   : declared;
        if (type.IsScalar()) {
            Fail(path, JsonParser::GetJsonFromPropertyTree(patch), "an object where a single value belongs");
            return;
        }
        const bool collection = type.IsListOrArray() || type.IsDictionary();
        // All entries of a list or dictionary share one element type, so their keys are not
        // checked. For an object the key must name a field; null makes the loops skip a key that
        // the class does not know.
        const auto member = [&](std::string_view key) -> const TypeInfo* {
            if (collection)
                return type.ElementType();
            const FieldInfo* field = FieldNamed(type, key);
            return field != nullptr ? field->type : nullptr;
        };
        for (const auto& [key, cell] : patch.Properties()) {
            if (!cell || key == Serialization::Json::JsonSerializer::EncodedTypeKey)
                continue;
            if (const TypeInfo* target = member(key))
                Value(*target, *cell, path + "/" + key);
        }
        for (const auto& [key, sub] : patch.PropertyTrees()) {
            if (!sub)
                continue;
            if (const TypeInfo* target = member(key))
                Tree(*target, *sub, path + "/" + key);
        }
    }

    // Counts of single values, except that a whole object in the place of a scalar is one failure.
    // Values under unknown keys, and those whose type cannot be created, are in neither count.
    int converted = 0;
    int failed = 0;

private:
    void Value(const TypeInfo& type, const PropertyTree::Cell& cell, const std::string& path) {
        const auto kind = JsonParser::KindOf(cell);
        // Null is accepted before the type is looked at, so it also counts as converted for an
        // object or a list.
        if (kind == JsonObjectType::Null) {
            ++converted; // empties the field
            return;
        }
        if (!type.IsScalar()) {
            Fail(path, cell.Value(), "a single value where an object or list belongs");
            return;
        }
        // The text is converted into a throwaway object with the JSON reader's own scalar parser;
        // no node is touched.
        const Instance target = types_.CreateInstance(&type);
        if (!target)
            return;
        if (Serialization::Json::TryParseScalar(target.object.get(), type, cell.Value(), kind))
            ++converted;
        else
            Fail(path, cell.Value(), Format("does not convert to {0}", type.FullName()));
    }

    void Fail(const std::string& path, std::string_view value, std::string_view why) {
        ++failed;
        report_(path, value, why);
    }

    const TypeRegistry& types_;
    Report report_;
};

} // namespace

std::shared_ptr<Config> ConfigTools::lastLoadedConfig_;
bool ConfigTools::isConfigFileUnchanged_ = false;
const TypeRegistry* ConfigTools::types_ = &TypeRegistry::Global();
// Strong references to the nodes that CheckConfig looked at. Config caches nodes weakly, so
// without these each one would be freed after the check and converted again on the next request.
std::vector<Instance> ConfigTools::checkedNodes_;

// The cached document is replaced only when loading succeeds: invalid JSON throws before the
// assignment and leaves the previous one in place.
std::shared_ptr<Config> ConfigTools::LoadConfig(bool forceReload) {
    if (!lastLoadedConfig_ || forceReload)
        lastLoadedConfig_ = LoadConfig(LoadConfigText(false));
    return lastLoadedConfig_;
}

// Gives a new document on each call and leaves the cached one alone. The stored patch is applied
// here as well.
std::shared_ptr<Config> ConfigTools::LoadConfigFromFile() {
    return LoadConfig(LoadConfigText(false));
}

void ConfigTools::ResetConfigCache() {
    lastLoadedConfig_.reset();
    checkedNodes_.clear();
}

// Returns an empty text when the configuration can be used, otherwise the message that explains
// why not. The checks go from the file to its text, its values and finally the finished nodes, so
// the message names the earliest cause.
std::string ConfigTools::LoadConfigForStart() {
    ResetConfigCache();
    const std::filesystem::path file = Runtime::CurrentResources().Root() / RelativeConfigPath;
    const std::string name = "The configuration '" + file.string() + "'";
    // With an error code the file system calls report failure through their result and do not
    // throw.
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        return name + " is a folder, not a file.";
    if (!std::filesystem::exists(file, error))
        return name + " is missing.";
    const auto text = LoadConfigText(false);
    constexpr std::string_view blank = " \t\r\n";
    // LoadConfigText gives nothing both for an empty file and for one it cannot read, so the file
    // size tells them apart. A text of blanks only does have a value and is reported as empty too.
    if (!text || text->find_first_not_of(blank) == std::string::npos)
        return name + (std::filesystem::file_size(file, error) == 0 || text ? " is empty." : " could not be read.");
    // A list or a single value at the top is refused here, before parsing.
    if ((*text)[text->find_first_not_of(blank)] != '{')
        return name + " does not hold a JSON object.";
    std::shared_ptr<PropertyTree> shipped;
    try {
        std::size_t end = 0;
        // This overload reports where the document ends, which makes trailing text visible. For
        // "{} x" the end is 1, the search starts at 2 and the message names offset 3.
        shipped = JsonParser::ParseJsonToPropertyTree(*text, 0, end);
        // `end` is the closing bracket of the document.
        if (const auto rest = text->find_first_not_of(blank, end + 1); rest != std::string::npos)
            return Format("{0} is not valid JSON: text follows the document at offset {1}.", name, rest);
    } catch (const InvalidJsonFormatException& invalid) {
        return name + " is not valid JSON: " + invalid.Message();
    }

    const auto join = [](const std::vector<std::string>& lines) {
        std::string joined;
        for (const std::string& line : lines)
            joined += "\n" + line;
        return joined;
    };
    // A value of the wrong type in the shipped text would silently give a field its default.
    std::vector<std::string> problems;
    // The shipped text is checked without the stored patch, so every problem collected here
    // belongs to the file itself.
    ValueCheck values(*types_, [&](const std::string& path, std::string_view value, std::string_view why) {
        problems.push_back(Format("'{0}' is '{1}': {2}.", path, value, why));
    });
    for (const auto& [key, type] : NodeTypes(*types_))
        if (const auto* sub = shipped->PropertyTrees().Find(key); sub != nullptr && *sub)
            values.Tree(*type, **sub, key);
    // Dropping the stored patch could not cure these problems, so the start ends here and the
    // patch is kept.
    if (!problems.empty())
        return name + " cannot be used:" + join(problems);

    // Forces a reload, so the second run builds a new document from what is stored by then. A
    // CoreException becomes the single problem in the list.
    const auto loadAndCheck = [] {
        try {
            return CheckConfig(*LoadConfig(true));
        } catch (const CoreException& failure) {
            return std::vector<std::string>{failure.Message()};
        }
    };
    problems = loadAndCheck();
    // Asked after loading, because ReapplyStoredPatch may already have dropped the patch. In that
    // case the problems come from the shipped content, and a second run would find the same ones.
    if (!problems.empty() && Exists(LastPatchFilename)) {
        Log::WarningFormat("The stored config patch '{0}' was dropped: with it the configuration cannot be "
                           "used. The shipped configuration is used.{1}",
                           LastPatchFilename, join(problems));
        DropStoredPatch();
        problems = loadAndCheck();
    }
    if (problems.empty())
        return {};
    // Keeps a document that failed the check from being served by a later LoadConfig.
    ResetConfigCache();
    return name + " cannot be used:" + join(problems);
}

std::vector<std::string> ConfigTools::CheckConfig(Config& config) {
    std::vector<std::string> problems;
    const TypeInfo* base = types_->Find<ConfigNode>();
    // NodeTypes is empty when ConfigNode is not registered, so base is not null wherever the loop
    // body uses it.
    for (const auto& [key, type] : NodeTypes(*types_)) {
        if (config.Properties().Find(key) != nullptr) {
            problems.push_back(Format("'{0}': the node is a single value, not a JSON object.", key));
            continue;
        }
        if (config.PropertyTrees().Find(key) == nullptr)
            continue; // the class defaults serve
        // Content that does not convert arrives here as class defaults, so ConfigurationErrors
        // then judges those defaults.
        const Instance node = config.GetDeserializedPropertyTree(type, key);
        const auto* view =
            node ? static_cast<const ConfigNode*>(TypeRegistry::Upcast(node.object.get(), *node.type, *base))
                 : nullptr;
        if (view == nullptr)
            continue;
        checkedNodes_.push_back(node);
        for (const std::string& error : view->ConfigurationErrors())
            problems.push_back(Format("'{0}': {1}", key, error));
    }
    return problems;
}

// Text found among the read-only assets is returned at once, without a hash check, so
// isConfigFileUnchanged_ keeps its former value.
std::optional<std::string> ConfigTools::LoadConfigText(bool checkReadOnlyAssets) {
    if (checkReadOnlyAssets)
        if (auto text =
                FileUtility::ReadTextFile(RelativeConfigPath, Utility::TargetDirectory::ReadOnlyAssets))
            return text;
    std::string_view resource = RelativeConfigPath;
    // Resources are loaded by a name without extension. This cuts the last five characters and so
    // requires RelativeConfigPath to end in ".json".
    resource.remove_suffix(std::string_view(".json").size());
    auto text = Runtime::CurrentResources().LoadText(resource);
    if (!text || text->empty()) {
        Log::Warning("Local config not found");
        return std::nullopt;
    }
    // Only records whether the text matches the registered hash; a mismatch does not stop the
    // load.
    isConfigFileUnchanged_ = ValidateHash(*text);
    return text;
}

// Without a text the result is an empty document, in which every node has its class defaults, and
// the stored patch is not applied. Invalid JSON is logged and thrown on for the caller to handle.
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
    // Applied before the document is handed out, so no node has been converted yet and each one is
    // later read from the patched values.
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
    // Saving the preferences is the step that makes a new patch valid. If the pending patch
    // matches the saved id, that step was reached and the move is finished here. If not, the store
    // stopped earlier: the pending files are deleted, and the old files and keys still belong
    // together.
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
    // The patch file goes first. If the process stops after that, the leftover keys describe a
    // patch that does not exist, and both ReapplyStoredPatch and ApplyPatch go by the file.
    Delete(LastPatchFilename);
    Delete(LastCounterPatchFilename);
    auto& preferences = Runtime::PreferencesStore::Instance();
    preferences.SetString(PatchedConfigHashKey, "");
    preferences.SetString(LastPatchIdKey, "");
    if (const auto saved = preferences.Save(); !saved)
        Log::ErrorFormat("Could not save patch on the disk because of I/O Exception\n{0}", saved.message);
}

void ConfigTools::ReapplyStoredPatch(Config& config) {
    // Must come first: a pending patch that is already valid has to be in place before the file is
    // looked for.
    RecoverInterruptedStore();
    if (!Exists(LastPatchFilename))
        return;
    if (GetConfigHash() != Runtime::PreferencesStore::Instance().GetString(PatchedConfigHashKey)) {
        DropStoredPatch(); // another shipped document: the patch was made for the old one
        return;
    }
    const auto text = ReadStored(LastPatchFilename);
    // A patch that cannot be read is skipped for this load, while its file and keys stay.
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
    // Checked before the merge, because a patch with no usable value is dropped whole. One with at
    // least one usable value is merged.
    if (!CheckStoredPatchValues(*patch, CryptographyUtility::MD5(*text))) {
        DropStoredPatch();
        return;
    }
    config.Update(*patch);
}

bool ConfigTools::CheckStoredPatchValues(const PropertyTree& patch, const std::string& id) {
    ValueCheck check(*types_, [&](const std::string& path, std::string_view value, std::string_view why) {
        Log::WarningFormat("The stored config patch '{0}' (id {1}) sets '{2}' to '{3}': {4}. That value is "
                           "not applied.",
                           LastPatchFilename, id, path, value, why);
    });
    for (const auto& [key, type] : NodeTypes(*types_))
        if (const auto* sub = patch.PropertyTrees().Find(key); sub != nullptr && *sub)
            check.Tree(*type, **sub, key);
    // With 3 values converted and 1 failed the patch is kept; with 0 converted and 2 failed it is
    // dropped. A patch without any checked value has no failure either and is kept.
    if (check.failed == 0 || check.converted > 0)
        return true;
    Log::WarningFormat("The stored config patch '{0}' (id {1}) was dropped: none of its values converts.",
                       LastPatchFilename, id);
    return false;
}

// Stores in three steps: both files are written aside, the keys are saved, and the files are moved
// in place. A failure in the first two steps restores the old state. After the save the new patch
// counts as stored, and a failed move is finished by RecoverInterruptedStore although the result
// is false.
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
    // SetString changes the keys in memory before Save writes them. Without these copies a failed
    // save would leave keys that describe a patch no file holds.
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
    // The counter-patch has to move first, because the pending patch is the sign by which
    // RecoverInterruptedStore knows there is work left. Were the patch moved first and the process
    // stopped, the pending counter-patch would be deleted and the old one would stay beside the
    // new patch.
    return Promote(LastCounterPatchFilename) && Promote(LastPatchFilename);
}

// --- patches ---------------------------------------------------------------------------------

void ConfigTools::ApplyPatch(std::string_view patchText, bool permanent) {
    // The running application's document is preferred, since patching it also updates the nodes
    // handed out from it.
    ApplyPatch(patchText, permanent, Core::Config() ? *Core::Config() : *LoadConfig());
}

void ConfigTools::ApplyPatch(std::string_view patchText, bool permanent, Config& config) {
    RecoverInterruptedStore();
    auto& preferences = Runtime::PreferencesStore::Instance();
    // The id is the hash of the raw text, so the same values with different spacing count as
    // another patch.
    const std::string id = CryptographyUtility::MD5(patchText);
    const std::string storedId = preferences.GetString(LastPatchIdKey);
    const bool patchInStore = Exists(LastPatchFilename);
    // The file must exist as well, because an id alone does not show that the patch is stored.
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
        // Parsed before the store or the document is changed, so invalid JSON leaves the current
        // patch in force.
        patch = JsonParser::ParseJsonToPropertyTree(patchText);
    } catch (const InvalidJsonFormatException& error) {
        invalid(error);
        return;
    }
    // A failed store is only logged; the patch still takes effect for this run. The counter-patch
    // takes its values from the document, so it has to be built before config.Update.
    const auto stored = [&](const PropertyTree& counterPatch) {
        if (permanent && !StorePatch(patchText, id, counterPatch))
            Log::Error("Could not save patch on the disk because of I/O Exception");
    };

    // A stored patch made for the same shipped document has to be undone by the new one. Without a
    // readable counter-patch the old values are unknown, so the method returns before changing
    // anything.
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
        // Example: the shipped document has a=1 and b=2, and the stored patch set a=5, so its
        // counter-patch is a=1. A new patch b=7 gets the counter-patch b=2. The old counter-patch
        // then becomes a=1, b=7, and merging it moves the document from a=5, b=2 to a=1, b=7. The
        // new counter-patch must be built first, because the next step changes the old one.
        stored(*ThreeWayMerge(*patch, counterPatch.get(), &config));
        // Values of the previous patch that this one does not set go back to their values before
        // any patch, in the same merge that sets the new values.
        counterPatch->Update(*patch);
        config.Update(*counterPatch);
        return;
    }
    // No earlier patch has to be undone here, so the document's present values are the ones to
    // return to, and it serves as both sources.
    stored(*ThreeWayMerge(*patch, &config, &config));
    config.Update(*patch);
}

// Builds the counter-patch for a patch: the same keys, each with its value from before. Keys the
// patch does not name are left out. Either source may be null, as happens in the recursion when a
// sub-tree exists on one side only.
std::shared_ptr<PropertyTree> ConfigTools::ThreeWayMerge(const PropertyTree& patch,
                                                         const PropertyTree* counterPatch,
                                                         const PropertyTree* config) {
    auto merged = std::make_shared<PropertyTree>();
    merged->HasSequentialLayout(patch.HasSequentialLayout());
    for (const auto& [key, subPatch] : patch.PropertyTrees()) {
        const auto counterTree = counterPatch != nullptr ? counterPatch->PropertyTrees().Find(key) : nullptr;
        const auto configTree = config != nullptr ? config->PropertyTrees().Find(key) : nullptr;
        // When neither source has a sub-tree under the key, the whole key becomes null and the
        // recursion stops: for the patch x: {y: 1} and no earlier x, the result is x: null.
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
        // The old counter-patch wins over the document, whose value may come from the previous
        // patch. If a was shipped as 1, is now 5 and is to become 9, the result keeps 1.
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
