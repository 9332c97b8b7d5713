/*
 * Describes the core module's host-side types to the TypeRegistry: their registered names, bases,
 * interfaces, fields and service attributes. RegisterHostTypes is the one entry point; it records
 * the behaviour host itself and hands the rest to a helper per area. The records are what
 * CoreInitializer works from when it scans for ICoreService, creates objects by type name and
 * orders services by their dependencies. Registered names are plain strings, separate from the C++
 * names, so a rename in code does not carry over to them.
 */
#include "core/host/HostTypes.h"

#include "core/activity/ActivityService.h"
#include "core/buildinfo/BuildInfoConfigNode.h"
#include "core/config/ConfigNode.h"
#include "core/host/BehaviourHostService.h"
#include "core/input/InputConfig.h"
#include "core/input/InputService.h"
#include "core/logging/configurator/LoggerConfiguratorConfigNode.h"
#include "core/logging/configurator/LoggerConfiguratorOutputLoader.h"
#include "core/logging/configurator/LoggerConfiguratorService.h"
#include "core/metadata/ApplicationMetadataService.h"
#include "core/reflection/TypeRegistry.h"
#include "core/services/ServiceAttributes.h"

#include <string>
#include <vector>

namespace Velmora {
namespace {

// The module given to every type here except IApplicationMetadataService, which is placed under
// "Core.Metadata".
constexpr const char* Module = "Core";

void RegisterMetadataTypes(TypeRegistry& types) {
    using namespace Metadata;
    // The only record here that ties a service interface itself to ICoreService. The other
    // services' interfaces appear just in the Implements calls of their classes.
    types.Record<IApplicationMetadataService>("Velmora.Metadata.IApplicationMetadataService", "Core.Metadata")
        .Interface()
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    // A plain value record: unlike the node below it, it names no ConfigNode base.
    types.Record<LocalizedPrivacyPolicyUrls>("Velmora.Metadata.LocalizedPrivacyPolicyUrls", Module)
        .Field("isoLanguageCode", &LocalizedPrivacyPolicyUrls::isoLanguageCode)
        .Field("privacyPolicyUrl", &LocalizedPrivacyPolicyUrls::privacyPolicyUrl)
        .Field("termsOfServiceUrl", &LocalizedPrivacyPolicyUrls::termsOfServiceUrl);
    // Each field is a pair of a name and a member pointer. The compiler checks the pointer but not
    // the text, so the two have to be kept in step by hand.
    types.Record<ApplicationMetadataConfigNode>("Velmora.Metadata.ApplicationMetadataConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("companyIndex", &ApplicationMetadataConfigNode::companyIndex)
        .Field("termsOfServiceUrl", &ApplicationMetadataConfigNode::termsOfServiceUrl)
        .Field("privacyPolicyUrl", &ApplicationMetadataConfigNode::privacyPolicyUrl)
        .Field("localizedUrls", &ApplicationMetadataConfigNode::localizedUrls)
        .Field("advertisingAttributionReportEndpoint",
               &ApplicationMetadataConfigNode::advertisingAttributionReportEndpoint)
        .Field("appStoreId", &ApplicationMetadataConfigNode::appStoreId);
    types.Record<ApplicationMetadataService>("Velmora.Metadata.ApplicationMetadataService", Module)
        .Base<CoreService>()
        .Implements<IApplicationMetadataService>()
        .With(ServiceInitializationConfigurationAttribute(false));
}

// Both services here state their start order through names instead of C++ types, so this code
// needs no include for the state and UI services.
void RegisterActivityAndInputTypes(TypeRegistry& types) {
    // Shared by both services below. CoreInitializer skips an initialize-after entry whose type is
    // not found, so without a logger configurator this wish has no effect and the services still
    // start.
    const std::vector<std::string> afterLogger{
        "Velmora.FilteredLoggerConfigurator.ILoggerConfiguratorService"};
    types.Record<Input::InputConfig>("Velmora.Input.InputConfig", Module)
        .Base<Config::ConfigNode>()
        .Field("createEventSystem", &Input::InputConfig::createEventSystem);
    // No service is listed as required, so the logger affects only when input starts, not whether
    // it can.
    types.Record<Input::InputService>("Velmora.Input.InputService", Module)
        .Base<CoreService>()
        .Implements<Input::IInputService>()
        .With(RequiredServicesAttribute{})
        .With(InitializeAfterServicesAttribute(afterLogger));
    types.Record<ActivityConfig>("Velmora.ActivityConfig", Module)
        .Base<Config::ConfigNode>()
        .Field("activityStateKey", &ActivityConfig::activityStateKey);
    // With all three named services present, activity starts after the last of them. Since
    // deinitialization walks the list backwards, it is also shut down before any of them, while
    // they are still running.
    types.Record<ActivityService>("Velmora.ActivityService", Module)
        .Base<AsyncCoreService>()
        .Implements<IActivityService>()
        .With(RequiredServicesAttribute{})
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{
            afterLogger.front(), "Velmora.States.IStateService", "Velmora.UI.IUIService"}));
}

// Records a config node alone; no service in this group goes with it.
void RegisterBuildInfoTypes(TypeRegistry& types) {
    types.Record<BuildInfoConfigNode>("Velmora.BuildInfoConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("infoString", &BuildInfoConfigNode::infoString)
        .Field("version", &BuildInfoConfigNode::version)
        .Field("build", &BuildInfoConfigNode::build)
        .Field("dateTimeText", &BuildInfoConfigNode::dateTimeText);
}

void RegisterLoggerTypes(TypeRegistry& types) {
    using namespace FilteredLogger;
    using namespace FilteredLoggerConfigurator;
    using FilteredLogger::Config::CategoryConfig;
    // Marked as flags, so a stored value can combine members, for example Warning together with
    // Error, instead of naming just one.
    types.Enum<Severity>("Velmora.FilteredLogger.Severity", Module)
        .Flags()
        .Member("None", Severity::None)
        .Member("Info", Severity::Info)
        .Member("Warning", Severity::Warning)
        .Member("Error", Severity::Error)
        .Member("All", Severity::All);
    types.Record<CategoryConfig>("Velmora.FilteredLogger.Config.CategoryConfig", Module)
        .Field("category", &CategoryConfig::category)
        .Field("logTypeFilter", &CategoryConfig::logTypeFilter)
        .Field("minimumPriority", &CategoryConfig::minimumPriority)
        .Field("readOnlyCategory", &CategoryConfig::readOnlyCategory);
    types.Record<ILoggerOutput>("Velmora.FilteredLogger.ILoggerOutput", Module).Interface();
    // Both outputs name ILoggerOutput as their interface, so the registry can relate them to it
    // the way it relates services to ICoreService.
    types.Record<Output::EngineOutput>("Velmora.FilteredLogger.Output.EngineOutput", Module)
        .Implements<ILoggerOutput>();
    types.Record<Output::ConsoleOutput>("Velmora.FilteredLogger.Output.ConsoleOutput", Module)
        .Implements<ILoggerOutput>();
    types.Record<ILoggerOutputConfig>("Velmora.FilteredLogger.ILoggerOutputConfig", Module).Interface();
    types.Record<ILoggerOutputConfigLoader>("Velmora.FilteredLogger.ILoggerOutputConfigLoader", Module)
        .Interface();

    types.Record<BuildFilterSettings>("Velmora.FilteredLoggerConfigurator.BuildFilterSettings", Module)
        .Field("outputType", &BuildFilterSettings::outputType)
        .Field("typeFilter", &BuildFilterSettings::typeFilter)
        .Field("autogenerateCategories", &BuildFilterSettings::autogenerateCategories);
    types.Record<CategoryGroup>("Velmora.FilteredLoggerConfigurator.CategoryGroup", Module)
        .Field("disableNameChanges", &CategoryGroup::disableNameChanges)
        .Field("disableCategoriesChanges", &CategoryGroup::disableCategoriesChanges)
        .Field("name", &CategoryGroup::name)
        .Field("categories", &CategoryGroup::categories);
    // The base is written with its full Velmora::Config path because the using directives above
    // also bring in FilteredLogger::Config. A bare Config would be ambiguous in this function.
    types
        .Record<LoggerConfiguratorConfigNode>(
            "Velmora.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode", Module)
        .Base<Velmora::Config::JsonConfigNode>()
        .Implements<ILoggerOutputConfig>()
        .Field("releaseBuildFilterSettings", &LoggerConfiguratorConfigNode::releaseBuildFilterSettings)
        .Field("devBuildFilterSettings", &LoggerConfiguratorConfigNode::devBuildFilterSettings)
        .Field("editorFilterSettings", &LoggerConfiguratorConfigNode::editorFilterSettings)
        .Field("predefinedCategories", &LoggerConfiguratorConfigNode::predefinedCategories)
        .Field("customCategories", &LoggerConfiguratorConfigNode::customCategories)
        .Field("groupedCategories", &LoggerConfiguratorConfigNode::groupedCategories);
    // Adds no field of its own; the filter settings and categories are registered on the base
    // record.
    types.Record<LoggerOutputConfig>("Velmora.FilteredLoggerConfigurator.LoggerOutputConfig", Module)
        .Base<LoggerConfiguratorConfigNode>();
    types
        .Record<LoggerConfiguratorOutputLoader>(
            "Velmora.FilteredLoggerConfigurator.LoggerConfiguratorOutputLoader", Module)
        .Implements<ILoggerOutputConfigLoader>();
    // Input and activity are ordered after this service's interface, while the service names
    // neither of them. Making it depend on one of the two would close a cycle, and CoreInitializer
    // refuses to start on a cycle.
    types
        .Record<LoggerConfiguratorService>("Velmora.FilteredLoggerConfigurator.LoggerConfiguratorService",
                                           Module)
        .Base<AsyncCoreService>()
        .Implements<ILoggerConfiguratorService>();
}

} // namespace

// The host service is recorded without attributes: it requires no other service and asks for no
// place in the start order, though other services may still order themselves after it.
void RegisterHostTypes(TypeRegistry& types) {
    types.Record<Engine::BehaviourHostService>("Velmora.Engine.BehaviourHostService", Module)
        .Base<CoreService>()
        .Implements<Engine::IBehaviourHostService>();
    RegisterLoggerTypes(types);
    RegisterMetadataTypes(types);
    RegisterActivityAndInputTypes(types);
    RegisterBuildInfoTypes(types);
}

} // namespace Velmora
