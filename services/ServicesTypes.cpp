/*
 * Describes the services' C++ types to a TypeRegistry: each gets a dotted text name and the module
 * name and, where it has them, its links to a base class and interfaces and its fields by name.
 * Four helpers, one per area, do the work, and RegisterServicesTypes runs them in turn. Code that
 * finds types at run time relies on the result, as AdvertisementsService does when it searches for
 * a provider class and creates it. The start order between services is given here too, as lists of
 * registered interface names, so a name and the lists that repeat it have to change together.
 */
#include "services/ServicesTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "core/services/ServiceAttributes.h"
#include "services/advertisements/AdvertisementsService.h"
#include "services/advertisingid/AdvertisingIdConfigNode.h"
#include "services/advertisingid/AndroidAdvertisingIdService.h"
#include "services/privacy/ConsentService.h"
#include "services/privacy/PrivacyPolicyView.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/firebase/FirebaseMessaging.h"
#include "services/firebase/FirebaseRemoteConfig.h"
#include "core/initialization/IRemoteConfigHandler.h"

namespace Velmora::Services {

namespace {

// Every registration below passes this, so all types of this file belong to one module, whatever
// namespace their own names show.
constexpr const char* Module = "Velmora.Services";

void RegisterPrivacyTypes(TypeRegistry& types) {
    using namespace Privacy;
    // The text of a member and its enumerator are given separately, so renaming the enumerator
    // leaves the registered text as it was. A new consent type needs its own line here, or the
    // registry has no name for it.
    types.Enum<ConsentType>("Velmora.Privacy.ConsentType", Module)
        .Member("None", ConsentType::None)
        .Member("PrivacyPolicy", ConsentType::PrivacyPolicy)
        .Member("Analytics", ConsentType::Analytics)
        .Member("Profiling", ConsentType::Profiling)
        .Member("AdvertisingIdentifier", ConsentType::AdvertisingIdentifier)
        .Member("Over16YearsOld", ConsentType::Over16YearsOld)
        .Member("All", ConsentType::All);
    types.Enum<ConsentStatus>("Velmora.Privacy.ConsentStatus", Module)
        .Member("Unknown", ConsentStatus::Unknown)
        .Member("Granted", ConsentStatus::Granted)
        .Member("Denied", ConsentStatus::Denied);

    types.Record<Configuration::ConsentTypeViewConfiguration>("Velmora.Privacy.Configuration.ConsentTypeViewConfiguration",
                                                              Module)
        .Field("consentType", &Configuration::ConsentTypeViewConfiguration::consentType)
        .Field("consentViewTypeName", &Configuration::ConsentTypeViewConfiguration::consentViewTypeName)
        .Field("askForConsentAutomatically", &Configuration::ConsentTypeViewConfiguration::askForConsentAutomatically);
    types.Record<Configuration::ConsentConfigNode>("Velmora.Privacy.Configuration.ConsentConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("consentTypeViewConfigurations", &Configuration::ConsentConfigNode::consentTypeViewConfigurations)
        .Field("consentManagementViewTypeName", &Configuration::ConsentConfigNode::consentManagementViewTypeName)
        .Field("consentStatusDataTypeName", &Configuration::ConsentConfigNode::consentStatusDataTypeName)
        .Field("storeWaitTimeout", &Configuration::ConsentConfigNode::storeWaitTimeout);

    types.Record<Privacy::Data::IConsentStatusData>("Velmora.Privacy.Data.IConsentStatusData", Module).Interface();
    types.Record<Privacy::Data::PreferencesConsentStatusData>("Velmora.Privacy.Data.PreferencesConsentStatusData", Module)
        .Implements<Privacy::Data::IConsentStatusData>();
    types.Record<Privacy::Data::DataServiceConsentStatusData>("Velmora.Privacy.Data.DataServiceConsentStatusData", Module)
        .Implements<Privacy::Data::IConsentStatusData>();

    types.Record<IConsentView>("Velmora.Privacy.IConsentView", Module).Interface();
    types.Record<PrivacyPolicyView>("Velmora.Privacy.PrivacyPolicyView", Module).Implements<IConsentView>();
    types.Record<AdvertisingIdentifierConsentView>("Velmora.Privacy.AdvertisingIdentifierConsentView", Module)
        .Implements<IConsentView>();
    types.Record<LocalizedPrivacyUrls>("Velmora.Privacy.LocalizedPrivacyUrls", Module)
        .Field("isoLanguageCode", &LocalizedPrivacyUrls::isoLanguageCode)
        .Field("privacyPolicyUrl", &LocalizedPrivacyUrls::privacyPolicyUrl)
        .Field("termsOfServiceUrl", &LocalizedPrivacyUrls::termsOfServiceUrl);
    // The twelve entries from `popupTitleKey` on are six texts in two forms, a `Key` and a `Text`
    // each, so a new popup text takes two lines here.
    types.Record<PrivacyPolicyViewConfigNode>("Velmora.Privacy.PrivacyPolicyViewConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("termsOfServiceUrl", &PrivacyPolicyViewConfigNode::termsOfServiceUrl)
        .Field("privacyPolicyUrl", &PrivacyPolicyViewConfigNode::privacyPolicyUrl)
        .Field("localizedUrls", &PrivacyPolicyViewConfigNode::localizedUrls)
        .Field("companyIndex", &PrivacyPolicyViewConfigNode::companyIndex)
        .Field("pauseEngineWhenDisplayingPopup", &PrivacyPolicyViewConfigNode::pauseEngineWhenDisplayingPopup)
        .Field("useLocalizationModule", &PrivacyPolicyViewConfigNode::useLocalizationModule)
        .Field("popupTitleKey", &PrivacyPolicyViewConfigNode::popupTitleKey)
        .Field("popupContentKey", &PrivacyPolicyViewConfigNode::popupContentKey)
        .Field("privacyPolicyButtonLabelKey", &PrivacyPolicyViewConfigNode::privacyPolicyButtonLabelKey)
        .Field("termsOfServiceButtonLabelKey", &PrivacyPolicyViewConfigNode::termsOfServiceButtonLabelKey)
        .Field("acknowledgeButtonLabelKey", &PrivacyPolicyViewConfigNode::acknowledgeButtonLabelKey)
        .Field("cancelMessageKey", &PrivacyPolicyViewConfigNode::cancelMessageKey)
        .Field("popupTitleText", &PrivacyPolicyViewConfigNode::popupTitleText)
        .Field("popupContentText", &PrivacyPolicyViewConfigNode::popupContentText)
        .Field("privacyPolicyButtonLabelText", &PrivacyPolicyViewConfigNode::privacyPolicyButtonLabelText)
        .Field("termsOfServiceButtonLabelText", &PrivacyPolicyViewConfigNode::termsOfServiceButtonLabelText)
        .Field("acknowledgeButtonLabelText", &PrivacyPolicyViewConfigNode::acknowledgeButtonLabelText)
        .Field("cancelMessageText", &PrivacyPolicyViewConfigNode::cancelMessageText);

    // The interface, not the class, carries the identifying attribute, and it is this interface's
    // name that FirebaseService and the crash-report service list as the one to start after.
    // Renaming it here means editing those strings too.
    types.Record<IConsentService>("Velmora.Privacy.IConsentService", Module)
        .Interface()
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    // The names in the list are plain strings, so the compiler does not notice a misspelt or
    // outdated one. They are interface names, not class names: `IAdvertisingIdService` stands for
    // the concrete service behind it, which on Android is AndroidAdvertisingIdService.
    types.Record<ConsentService>("Velmora.Privacy.ConsentService", Module)
        .Base<CoreService>()
        .Implements<IConsentService>()
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{
            "Velmora.AdvertisingId.IAdvertisingIdService", "Velmora.Data.IDataService",
            "Velmora.Localization.ILocalizationService", "Velmora.Metadata.IApplicationMetadataService"}));
}

// The using directive has to stay inside the function. `Android::` stands for a different
// namespace in this helper, in the advertisements one and in the Firebase one, and with all three
// open at once the short name would be ambiguous. A registration moved to another helper needs its
// qualifiers checked.
void RegisterAdvertisingIdTypes(TypeRegistry& types) {
    using namespace AdvertisingId;
    types.Record<AdvertisingIdConfigNode>("Velmora.AdvertisingId.AdvertisingIdConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("maskAdvertisingIdConsentValueWhenNotRequired",
               &AdvertisingIdConfigNode::maskAdvertisingIdConsentValueWhenNotRequired)
        .Field("editorAdvertisingIdConsentStatus", &AdvertisingIdConfigNode::editorAdvertisingIdConsentStatus)
        .Field("editorAdvertisingId", &AdvertisingIdConfigNode::editorAdvertisingId)
        .Field("fetchTimeout", &AdvertisingIdConfigNode::fetchTimeout);
    types.Record<IAdvertisingIdService>("Velmora.AdvertisingId.IAdvertisingIdService", Module)
        .Interface()
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    // Marked abstract because it is not to be created itself. The Android service names only this
    // class as its base and reaches CoreService and IAdvertisingIdService through it.
    types.Record<AdvertisingIdService>("Velmora.AdvertisingId.AdvertisingIdService", Module)
        .Abstract()
        .Base<CoreService>()
        .Implements<IAdvertisingIdService>();
    types.Record<Android::AndroidAdvertisingIdService>("Velmora.AdvertisingId.Android.AndroidAdvertisingIdService", Module)
        .Base<AdvertisingIdService>();
}

void RegisterAdvertisementsTypes(TypeRegistry& types) {
    using namespace Advertisements;
    // Described as plain data, without a link to its IAdvertisingIdentifierStatus interface. The
    // config node below holds one by value in `editorAdvertisementIdentifierStatus`, so the fields
    // listed here are the ones that belong to that setting.
    types.Record<AdvertisingIdentifierStatus>("Velmora.Advertisements.AdvertisingIdentifierStatus", Module)
        .Field("isSupported", &AdvertisingIdentifierStatus::isSupported)
        .Field("advertisingIdentifier", &AdvertisingIdentifierStatus::advertisingIdentifier)
        .Field("errorMessage", &AdvertisingIdentifierStatus::errorMessage);
    types.Record<AdvertisementsConfigNode>("Velmora.Advertisements.AdvertisementsConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("editorAdvertisementIdentifierStatus", &AdvertisementsConfigNode::editorAdvertisementIdentifierStatus)
        .Field("fetchTimeout", &AdvertisementsConfigNode::fetchTimeout);
    // AdvertisementsService looks this record up and then asks for the types that inherit from it.
    // Without the record, or without a derived class linked to it by `Base`, the service logs an
    // error and answers its requests with null.
    types.Record<AdvertisingIdentifierStatusProvider>("Velmora.Advertisements.AdvertisingIdentifierStatusProvider",
                                                      Module)
        .Abstract();
    // The service creates the first inheriting type it is given, so a second provider registered
    // here would compete with this one by order and not be used beside it.
    types.Record<Android::AndroidAdvertisingIdentifierStatusProvider>(
             "Velmora.Advertisements.Android.AndroidAdvertisingIdentifierStatusProvider", Module)
        .Base<AdvertisingIdentifierStatusProvider>();
    // Unlike the other service interfaces here, this one is linked to IAdvertsService instead of
    // ICoreService and carries no identifying attribute of its own.
    types.Record<IAdvertisementsService>("Velmora.Advertisements.IAdvertisementsService", Module)
        .Interface()
        .Implements<IAdvertsService>();
    types.Record<AdvertisementsService>("Velmora.Advertisements.AdvertisementsService", Module)
        .Base<CoreService>()
        .Implements<IAdvertisementsService>();
}

// Two kinds of interface are mixed here. IFirebase and IFirebaseRemoteConfig are plain ones, and
// their Android classes have no CoreService base; the interfaces ending in `Service` are linked to
// ICoreService and carry the identifying attribute.
void RegisterFirebaseTypes(TypeRegistry& types) {
    using namespace Firebase;
    types.Record<FirebaseAnalyticsConfigNode>("Velmora.Firebase.FirebaseAnalyticsConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("heldCallsLimit", &FirebaseAnalyticsConfigNode::heldCallsLimit);
    types.Record<IFirebase>("Velmora.Firebase.IFirebase", Module).Interface();
    types.Record<Android::AndroidFirebase>("Velmora.Firebase.Android.AndroidFirebase", Module).Implements<IFirebase>();
    types.Record<IFirebaseService>("Velmora.Firebase.IFirebaseService", Module)
        .Interface()
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    types.Record<FirebaseService>("Velmora.Firebase.FirebaseService", Module)
        .Base<CoreService>()
        .Implements<IFirebaseService>()
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{"Velmora.Privacy.IConsentService"}));
    types.Record<IFirebaseCrashlyticsService>("Velmora.Firebase.IFirebaseCrashlyticsService", Module)
        .Interface()
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    // The Android class is the service itself here, with CoreService as its direct base. Firebase
    // analytics is split instead into the platform-neutral FirebaseService and a separate
    // AndroidFirebase.
    types.Record<Android::AndroidFirebaseCrashlyticsService>("Velmora.Firebase.Android.AndroidFirebaseCrashlyticsService",
                                                             Module)
        .Base<CoreService>()
        .Implements<IFirebaseCrashlyticsService>()
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{"Velmora.Privacy.IConsentService"}));
    types.Record<FirebaseCloudMessagingConfigNode>("Velmora.Firebase.FirebaseCloudMessagingConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("pushManual", &FirebaseCloudMessagingConfigNode::pushManual);
    types.Record<IFirebaseMessagingService>("Velmora.Firebase.IFirebaseMessagingService", Module)
        .Interface()
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    // Built like the crash-report service but without a start-after list, so this entry does not
    // fix its place in the start order.
    types.Record<Android::AndroidFirebaseMessagingService>("Velmora.Firebase.Android.AndroidFirebaseMessagingService",
                                                           Module)
        .Base<CoreService>()
        .Implements<IFirebaseMessagingService>();
    types.Enum<RemoteConfigEditorMode>("Velmora.Firebase.RemoteConfigEditorMode", Module)
        .Member("Disabled", RemoteConfigEditorMode::Disabled)
        .Member("UseAndroidConfiguration", RemoteConfigEditorMode::UseAndroidConfiguration)
        .Member("UseWebglConfiguration", RemoteConfigEditorMode::UseWebglConfiguration);
    types.Record<FirebaseRemoteConfigConfigNode>("Velmora.Firebase.FirebaseRemoteConfigConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("coreDiffKey", &FirebaseRemoteConfigConfigNode::coreDiffKey)
        .Field("remoteConfigEditorMode", &FirebaseRemoteConfigConfigNode::remoteConfigEditorMode)
        .Field("appId", &FirebaseRemoteConfigConfigNode::appId)
        .Field("apiKey", &FirebaseRemoteConfigConfigNode::apiKey)
        .Field("projectId", &FirebaseRemoteConfigConfigNode::projectId);
    types.Record<IFirebaseRemoteConfig>("Velmora.Firebase.IFirebaseRemoteConfig", Module).Interface();
    types.Record<Android::AndroidFirebaseRemoteConfig>("Velmora.Firebase.Android.AndroidFirebaseRemoteConfig", Module)
        .Implements<IFirebaseRemoteConfig>();
    types.Record<IFirebaseRemoteConfigService>("Velmora.Firebase.IFirebaseRemoteConfigService", Module)
        .Interface()
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    types.Record<FirebaseRemoteConfigService>("Velmora.Firebase.FirebaseRemoteConfigService", Module)
        .Base<CoreService>()
        .Implements<IFirebaseRemoteConfigService>();
    // Not a service: it has no CoreService base and is linked only to an interface of the
    // initialization namespace, so the service attributes used above do not appear on it.
    types.Record<FirebaseRemoteConfigHandler>("Velmora.Firebase.FirebaseRemoteConfigHandler", Module)
        .Implements<Initialization::IRemoteConfigHandler>();
}

} // namespace

// Has to run before an AdvertisementsService is built from the same registry, because that
// constructor searches for its provider once and the service does not look again later.
void RegisterServicesTypes(TypeRegistry& types) {
    // The identifier service comes first: the consent service names it as a service to start before it.
    RegisterAdvertisingIdTypes(types);
    RegisterPrivacyTypes(types);
    RegisterAdvertisementsTypes(types);
    // Two of the services registered here list `Velmora.Privacy.IConsentService` to start after,
    // so the privacy types go in before them.
    RegisterFirebaseTypes(types);
}

} // namespace Velmora::Services
