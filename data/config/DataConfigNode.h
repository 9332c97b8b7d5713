#pragma once

#include "core/config/ConfigNode.h"
#include "core/config/IVersionedConfigNode.h"
#include "core/facade/IDataProvider.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Data {

// When a container is saved without being asked.
enum class SavingMode : std::int32_t { Minimal = 0, Aggresive = 1, ManualOnly = 2 };

// One storage form of a container: provider, formatter (which also decides the container's kind),
// text form and whether the stored keys carry the profile prefix.
struct DataContainerDefinition {
    std::string providerTypeName;
    std::string formatterTypeName;
    SerializationFormat serializationFormat = SerializationFormat::Binary;
    bool enableProfileSupport = true;
};

// A property key pinned to a container, with the full type names of its value converters, oldest
// format first; their number is the version a new property of the key starts with.
struct PropertyDefinition {
    std::string key;
    std::vector<std::string> converters;
};

struct GeneratedPropertyDefinition : PropertyDefinition {};

struct GeneratedPropertiesDefinition {
    std::string generatorId;
    std::vector<GeneratedPropertyDefinition> propertiesDefinitions;
};

struct DataContainerConfiguration {
    std::string key;
    bool initializeAutomatically = true;
    std::string uniqueDataIdentifier;
    SavingMode savingMode = SavingMode::Minimal;
    bool enableSaveBatching = false;
    float saveBatchingDuration = 0.0333f;
    bool serializeOnThread = true;
    bool initializeConflictingContainers = false;
    std::vector<PropertyDefinition> propertiesDefinitions;
    std::vector<GeneratedPropertiesDefinition> generatedPropertiesDefinitions;
    // Oldest first; the last entry is the current definition.
    std::vector<DataContainerDefinition> dataContainerDefinitionHistory;

    virtual ~DataContainerConfiguration() = default;

    // The last entry of the history; null when the history is empty.
    [[nodiscard]] const DataContainerDefinition* CurrentDataContainerDefinition() const {
        return dataContainerDefinitionHistory.empty() ? nullptr : &dataContainerDefinitionHistory.back();
    }
};

// A container produced by an authoring-side generator; `generatorId` has no effect at run time.
struct GeneratedDataContainerConfiguration : DataContainerConfiguration {
    std::string generatorId;
};

// A configured profile: `key` is the name applications use, `uniqueIdentifier` prefixes its
// stored keys.
struct ProfileDefinition {
    std::string key;
    std::string uniqueIdentifier;

    [[nodiscard]] const std::string& Key() const { return key; }
    [[nodiscard]] const std::string& UniqueIdentifier() const { return uniqueIdentifier; }
};

// Another name under which stored data or configuration may name a type.
struct FormerTypeNameDefinition {
    std::string typeName;
    std::string formerTypeName;
};

// The "data" node: containers and how each stores and saves its properties, profiles, former type
// names and the switches of the data service. Built with the code defaults below, then given every
// key the document holds; a record or list the document gives replaces the default one as a whole.
class DataConfigNode : public Config::ConfigNode, public Config::IVersionedConfigNode {
public:
    static constexpr std::int32_t CurrentVersion = 1;
    static constexpr const char* ConfigKey = "data";
    static constexpr const char* DefaultNodeFileName = "Data Config Node";
    static constexpr const char* ProviderTypeName = "Velmora.Data.PreferencesDataProvider";
    static constexpr const char* DictionaryFormatterTypeName = "Velmora.Data.DictionaryContainerFormatter";
    static constexpr const char* StringFormatterTypeName =
        "Velmora.Data.StringContainerToDictionaryProviderFormatter";

    DataConfigNode();

    bool allowClear = true;
    std::string defaultDataContainerKey;
    std::string defaultLocalDataContainerKey;
    std::string defaultCloudDataContainerKey;
    std::vector<DataContainerConfiguration> dataContainers;
    std::vector<GeneratedDataContainerConfiguration> generatedDataContainers;
    std::shared_ptr<DataContainerConfiguration> internalDataContainer;
    bool reinitializeCoreOnProfileSwitch = true;
    std::vector<ProfileDefinition> profiles;
    bool saveAllDataOnDeinitialization = false;
    std::vector<FormerTypeNameDefinition> formerTypeNameDefinitions;
    std::string saveRequestBatcherTypeName = "TaskSaveRequestBatcher";

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
    [[nodiscard]] bool SupportsGoogleSheets() const override { return false; }
    [[nodiscard]] std::int32_t Version() const { return version; }

    // On a node older than version 1: provider type names known only by a former name become the
    // type's current full name (formatter names are not examined). True when a name was replaced.
    bool UpgradeVersion() override;
    // The registry the upgrade resolves names in (the process's registry unless set).
    void SetTypeRegistry(const TypeRegistry* types) { types_ = types; }

    // The internal container first, then the configured ones, then the generated ones. Kept for
    // this node until a patch changes it.
    [[nodiscard]] const std::vector<const DataContainerConfiguration*>& AllDataContainers() const;

    // The configuration errors a data service refuses to start with: a default container key that
    // names no configured container (its properties would never be saved), two containers with
    // the same key or data identifier, a profile identifier with "#", a configured property key
    // that holds ";" or "#" or could be taken for a key index or a chunk in the shared store.
    [[nodiscard]] std::vector<std::string> ConfigurationErrors() const override;
    // Reports each of them through the exceptions policy; true when there was none.
    bool CheckConfiguration() const;

    static constexpr const char* ObsoleteTypeName = "Velmora.Data.Config.DataConfigNode";

protected:
    void OnContentExternallyUpdated() override { allDataContainersCache_.reset(); }

private:
    friend void RegisterDataConfigTypes(TypeRegistry& types);

    std::int32_t version = CurrentVersion;
    const TypeRegistry* types_ = nullptr;
    mutable std::optional<std::vector<const DataContainerConfiguration*>> allDataContainersCache_;
};

// Nodes made under the former class name still load as this.
class ObsoleteDataConfigNode : public DataConfigNode {};

struct DataConfigNodeExtensions {
    // Every container configuration of the node (see DataConfigNode::AllDataContainers); empty
    // without a node.
    [[nodiscard]] static std::vector<const DataContainerConfiguration*>
    GetAllDataContainers(const DataConfigNode* node);
};

void RegisterDataConfigTypes(TypeRegistry& types);

} // namespace Velmora::Data
