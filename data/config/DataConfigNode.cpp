/*
 * Builds the default configuration of the data module, brings older provider names up to date,
 * checks the result and registers the types for reflection. The constructor sets up one configured
 * and one internal container, which loaded values may then replace. AllDataContainers joins the
 * three container sources into one cached list, ConfigurationErrors walks that list and the
 * default keys, and CheckConfiguration passes on what it finds. The cached list points into the
 * node's own containers, so adding or removing one after the first call leaves it stale until
 * OnContentExternallyUpdated resets it.
 */
#include "data/config/DataConfigNode.h"

#include "core/diagnostics/Exceptions.h"
#include "core/json/JsonAttributes.h"
#include "core/reflection/ObsoleteAttribute.h"
#include "core/reflection/TypeRegistry.h"
#include "core/text/Format.h"
#include "core/utility/SimpleGuid.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace Velmora::Data {

namespace {

// The history gets exactly one entry, so CurrentDataContainerDefinition returns the one made here.
// Members without a parameter keep their declared defaults, such as enableSaveBatching false.
DataContainerConfiguration MakeContainer(std::string key, std::string identifier, SavingMode savingMode,
                                         bool serializeOnThread, const char* formatter,
                                         SerializationFormat format, bool profiles) {
    DataContainerConfiguration container;
    container.key = std::move(key);
    container.uniqueDataIdentifier = std::move(identifier);
    container.savingMode = savingMode;
    container.serializeOnThread = serializeOnThread;
    container.dataContainerDefinitionHistory.push_back(
        DataContainerDefinition{DataConfigNode::ProviderTypeName, formatter, format, profiles});
    return container;
}

// Keys the providers and formatters write beside the properties in the one shared store.
constexpr std::string_view ReservedPrefixes[] = {"dict_formatter_meta_", "chunk_"};

} // namespace

// The container has to be pushed before the default keys are read, since front() needs a non-empty
// vector. Both keys are copies of "Local": if dataContainers is replaced later they do not follow,
// and ConfigurationErrors reports a key that no longer matches. defaultCloudDataContainerKey stays
// empty, which that check accepts.
DataConfigNode::DataConfigNode() {
    dataContainers.push_back(MakeContainer("Local", SimpleGuid::FirstGuid(1), SavingMode::Minimal, true,
                                           StringFormatterTypeName, SerializationFormat::Binary, true));
    // Held by pointer, so it may also be null; AllDataContainers then leaves it out. Its profile
    // support is off, so its stored keys carry no profile prefix.
    internalDataContainer = std::make_shared<DataContainerConfiguration>(
        MakeContainer("Internal", "-1", SavingMode::ManualOnly, false, DictionaryFormatterTypeName,
                      SerializationFormat::Json, false));
    defaultDataContainerKey = dataContainers.front().key;
    defaultLocalDataContainerKey = dataContainers.front().key;
}

// A node built in code starts with version 1 and leaves at once; only a version of 0 or below goes
// on. The version itself is not changed here, and false can mean either that no upgrade was due or
// that no name needed replacing.
bool DataConfigNode::UpgradeVersion() {
    if (version > 0)
        return false;
    const TypeRegistry& types = types_ != nullptr ? *types_ : TypeRegistry::Global();
    bool replaced = false;
    // The whole history is walked, not just the current definition, because older entries name a
    // provider too.
    for (auto& container : dataContainers)
        for (auto& definition : container.dataContainerDefinitionHistory) {
            // The current names are tried first, so a name that belongs to a registered type is
            // kept even if it is also the former name of another.
            if (types.GetType(definition.providerTypeName) != nullptr)
                continue;
            // A name that is unknown both as a current and as a former name stays as it was and
            // does not count as replaced.
            if (const TypeInfo* current = types.GetTypeIncludingFormerNames(definition.providerTypeName)) {
                definition.providerTypeName = current->FullName();
                replaced = true;
            }
        }
    return replaced;
}

// The first call writes the mutable cache although the method is const, so it must not run on
// several threads at once. The returned reference and the pointers in it are valid only while the
// node lives and its containers stay in place.
const std::vector<const DataContainerConfiguration*>& DataConfigNode::AllDataContainers() const {
    if (!allDataContainersCache_) {
        // The optional is filled before anything is added, so a node without containers caches an
        // empty list instead of rebuilding it on each call.
        auto& all = allDataContainersCache_.emplace();
        if (internalDataContainer)
            all.push_back(internalDataContainer.get());
        for (const auto& container : dataContainers)
            all.push_back(&container);
        // Generated containers are stored as their derived type and listed through a pointer to
        // the base. With an internal container, one configured A and one generated G, the list is
        // internal, A, G.
        for (const auto& container : generatedDataContainers)
            all.push_back(&container);
    }
    return *allDataContainersCache_;
}

// Whether Throw really throws is up to the exceptions policy. If it does, the first error ends the
// call; if it returns, the remaining errors are reported as well and the result is false.
bool DataConfigNode::CheckConfiguration() const {
    const auto errors = ConfigurationErrors();
    for (const std::string& error : errors)
        Exceptions::Throw(InvalidOperationException(error));
    return errors.empty();
}

// Errors are collected rather than stopping at the first, so one run shows everything that has to
// be corrected.
std::vector<std::string> DataConfigNode::ConfigurationErrors() const {
    std::vector<std::string> errors;
    const auto fail = [&](std::string message) { errors.push_back(std::move(message)); };
    // The two tests are independent: a key such as "chunk_a;b" yields two errors, one for the
    // separator and one for the prefix. A reserved text further inside, as in "my_chunk_", is
    // accepted.
    const auto checkKey = [&](const std::string& containerKey, const std::string& key) {
        if (key.find_first_of(";#") != std::string::npos)
            fail(Format("Property key '{0}' of data container '{1}' contains ';' or '#', which stored keys "
                        "use as separators.",
                        key, containerKey));
        for (const std::string_view prefix : ReservedPrefixes)
            if (std::string_view(key).starts_with(prefix))
                fail(Format("Property key '{0}' of data container '{1}' begins with '{2}', which is "
                            "reserved for stored key indexes and chunks.",
                            key, containerKey, prefix));
    };

    // insert(...).second is false when the value was already there, so the first holder passes and
    // each later one is reported. The internal container comes first in the list, so a configured
    // container that reuses its key or its identifier "-1" is the one named in the error.
    std::set<std::string, std::less<>> keys;
    std::set<std::string, std::less<>> identifiers;
    for (const DataContainerConfiguration* container : AllDataContainers()) {
        if (!keys.insert(container->key).second)
            fail(Format("Data container key '{0}' is configured more than once.", container->key));
        if (!identifiers.insert(container->uniqueDataIdentifier).second)
            fail(Format("Data container '{0}' uses unique data identifier '{1}' of another container: "
                        "their stored entries would overwrite each other.",
                        container->key, container->uniqueDataIdentifier));
        // Pinned keys are checked in both places they can come from, the container's own
        // definitions and the groups of generated ones.
        for (const auto& definition : container->propertiesDefinitions)
            checkKey(container->key, definition.key);
        for (const auto& group : container->generatedPropertiesDefinitions)
            for (const auto& definition : group.propertiesDefinitions)
                checkKey(container->key, definition.key);
    }
    // Only '#' is refused here; a ';' in a profile identifier is not reported.
    for (const auto& profile : profiles)
        if (profile.uniqueIdentifier.find('#') != std::string::npos)
            fail(Format("Profile '{0}' has unique identifier '{1}' with '#', which ends the profile prefix "
                        "of stored keys.",
                        profile.key, profile.uniqueIdentifier));
    // The internal container is the service's own: applications never reach it by a default key.
    const auto configured = [&](const std::string& key) {
        // Generated containers count as configured. The comparison is exact, so "local" does not
        // match "Local".
        return std::any_of(dataContainers.begin(), dataContainers.end(),
                           [&](const DataContainerConfiguration& c) { return c.key == key; }) ||
               std::any_of(generatedDataContainers.begin(), generatedDataContainers.end(),
                           [&](const DataContainerConfiguration& c) { return c.key == key; });
    };
    // The key member is a reference, so the table reads the node's strings without copying them
    // and must not outlive this call.
    struct DefaultKey {
        const char* name;
        const std::string& key;
        bool optional;
    };
    const DefaultKey defaults[] = {
        {"defaultDataContainerKey", defaultDataContainerKey, false},
        {"defaultLocalDataContainerKey", defaultLocalDataContainerKey, false},
        {"defaultCloudDataContainerKey", defaultCloudDataContainerKey, true},
    };
    // An empty key is skipped only for the optional cloud entry. The other two are looked up even
    // when empty, so clearing one of them is an error unless a container has an empty key.
    for (const auto& [name, key, optional] : defaults)
        if (!(optional && key.empty()) && !configured(key))
            fail(Format("'{0}' names data container '{1}', which is not configured: its properties "
                        "would never be saved.",
                        name, key));
    return errors;
}

// Returns a copy of the list, but its pointers still refer to the node's containers and are valid
// no longer than those.
std::vector<const DataContainerConfiguration*>
DataConfigNodeExtensions::GetAllDataContainers(const DataConfigNode* node) {
    if (node == nullptr)
        return {};
    return node->AllDataContainers();
}

// The quoted names are the ones the registry knows, independent of the C++ identifiers: renaming a
// member in C++ is harmless to existing configuration only if its string stays the same. This
// includes the spelling "Aggresive".
void RegisterDataConfigTypes(TypeRegistry& types) {
    types.Enum<SavingMode>("Velmora.Data.SavingMode", "CoreData")
        .Member("Minimal", SavingMode::Minimal)
        .Member("Aggresive", SavingMode::Aggresive)
        .Member("ManualOnly", SavingMode::ManualOnly);
    types.Enum<SerializationFormat>("Velmora.Data.SerializationFormat", "CoreData")
        .Member("Binary", SerializationFormat::Binary)
        .Member("Json", SerializationFormat::Json);
    types.Record<DataContainerDefinition>("Velmora.Data.DataContainerDefinition", "CoreData")
        .Field("providerTypeName", &DataContainerDefinition::providerTypeName)
        .Field("formatterTypeName", &DataContainerDefinition::formatterTypeName)
        .Field("serializationFormat", &DataContainerDefinition::serializationFormat)
        .Field("enableProfileSupport", &DataContainerDefinition::enableProfileSupport);
    types.Record<PropertyDefinition>("Velmora.Data.PropertyDefinition", "CoreData")
        .Field("key", &PropertyDefinition::key)
        .Field("converters", &PropertyDefinition::converters);
    // Adds no fields of its own; key and converters are registered on the base record.
    types.Record<GeneratedPropertyDefinition>("Velmora.Data.GeneratedPropertyDefinition", "CoreData")
        .Base<PropertyDefinition>();
    types.Record<GeneratedPropertiesDefinition>("Velmora.Data.GeneratedPropertiesDefinition", "CoreData")
        .Field("generatorId", &GeneratedPropertiesDefinition::generatorId)
        .Field("propertiesDefinitions", &GeneratedPropertiesDefinition::propertiesDefinitions);
    using Container = DataContainerConfiguration;
    types.Record<Container>("Velmora.Data.DataContainerConfiguration", "CoreData")
        .Field("key", &Container::key)
        .Field("initializeAutomatically", &Container::initializeAutomatically)
        .Field("uniqueDataIdentifier", &Container::uniqueDataIdentifier)
        .Field("savingMode", &Container::savingMode)
        .Field("enableSaveBatching", &Container::enableSaveBatching)
        .Field("saveBatchingDuration", &Container::saveBatchingDuration)
        .Field("serializeOnThread", &Container::serializeOnThread)
        .Field("initializeConflictingContainers", &Container::initializeConflictingContainers)
        .Field("propertiesDefinitions", &Container::propertiesDefinitions)
        .Field("generatedPropertiesDefinitions", &Container::generatedPropertiesDefinitions)
        .Field("dataContainerDefinitionHistory", &Container::dataContainerDefinitionHistory);
    types
        .Record<GeneratedDataContainerConfiguration>("Velmora.Data.GeneratedDataContainerConfiguration",
                                                     "CoreData")
        .Base<Container>()
        .Field("generatorId", &GeneratedDataContainerConfiguration::generatorId);
    types.Record<ProfileDefinition>("Velmora.Data.ProfileDefinition", "CoreData")
        .Field("key", &ProfileDefinition::key)
        .Field("uniqueIdentifier", &ProfileDefinition::uniqueIdentifier);
    types.Record<FormerTypeNameDefinition>("Velmora.Data.FormerTypeNameDefinition", "CoreData")
        .Field("typeName", &FormerTypeNameDefinition::typeName)
        .Field("formerTypeName", &FormerTypeNameDefinition::formerTypeName);
    types.Record<Config::IVersionedConfigNode>("Velmora.IVersionedConfigNode", "Core").Interface();
    // The version member is private, which is why this function is a friend of the class. The
    // registry pointer and the container cache are not registered, being run-time state rather
    // than configuration.
    types.Record<DataConfigNode>("Velmora.Data.DataConfigNode", "CoreData")
        .Base<Config::ConfigNode>()
        .Implements<Config::IVersionedConfigNode>()
        .NonPublicField("version", &DataConfigNode::version, SerializeFieldAttribute{})
        .Field("allowClear", &DataConfigNode::allowClear)
        .Field("defaultDataContainerKey", &DataConfigNode::defaultDataContainerKey)
        .Field("defaultLocalDataContainerKey", &DataConfigNode::defaultLocalDataContainerKey)
        .Field("defaultCloudDataContainerKey", &DataConfigNode::defaultCloudDataContainerKey)
        .Field("dataContainers", &DataConfigNode::dataContainers)
        .Field("generatedDataContainers", &DataConfigNode::generatedDataContainers)
        .Field("internalDataContainer", &DataConfigNode::internalDataContainer)
        .Field("reinitializeCoreOnProfileSwitch", &DataConfigNode::reinitializeCoreOnProfileSwitch)
        .Field("profiles", &DataConfigNode::profiles)
        .Field("saveAllDataOnDeinitialization", &DataConfigNode::saveAllDataOnDeinitialization)
        .Field("formerTypeNameDefinitions", &DataConfigNode::formerTypeNameDefinitions)
        .Field("saveRequestBatcherTypeName", &DataConfigNode::saveRequestBatcherTypeName);
    // Registered under the former name with no fields of its own, so a new field belongs on the
    // DataConfigNode record above.
    types.Record<ObsoleteDataConfigNode>(DataConfigNode::ObsoleteTypeName, "CoreData")
        .Base<DataConfigNode>()
        .With(ObsoleteAttribute{});
}

} // namespace Velmora::Data
