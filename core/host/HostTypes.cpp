#include "core/host/HostTypes.h"

#include "core/config/ConfigNode.h"
#include "core/host/BehaviourHostService.h"
#include "core/metadata/ApplicationMetadataService.h"
#include "core/reflection/TypeRegistry.h"
#include "core/services/ServiceAttributes.h"

namespace Velmora {
namespace {

constexpr const char* Module = "Core";

void RegisterMetadataTypes(TypeRegistry& types) {
    using namespace Metadata;
    types.Record<IApplicationMetadataService>("Velmora.Metadata.IApplicationMetadataService", "Core.Metadata")
        .Interface()
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    types.Record<LocalizedPrivacyPolicyUrls>("Velmora.Metadata.LocalizedPrivacyPolicyUrls", Module)
        .Field("isoLanguageCode", &LocalizedPrivacyPolicyUrls::isoLanguageCode)
        .Field("privacyPolicyUrl", &LocalizedPrivacyPolicyUrls::privacyPolicyUrl)
        .Field("termsOfServiceUrl", &LocalizedPrivacyPolicyUrls::termsOfServiceUrl);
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

} // namespace

void RegisterHostTypes(TypeRegistry& types) {
    types.Record<Engine::BehaviourHostService>("Velmora.Engine.BehaviourHostService", Module)
        .Base<CoreService>()
        .Implements<Engine::IBehaviourHostService>();
    RegisterMetadataTypes(types);
}

} // namespace Velmora
