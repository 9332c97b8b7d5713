/*
 * Gives the list of module versions and looks single ones up in it. The table is built once and
 * kept; each call to Modules copies it and adds three rows about the application, the last of
 * which is asked for at that moment. ModuleVersion searches the same list, so it finds those three
 * rows too.
 */
#include "sdk/support/QVSDKVersion.h"

#include "core/Core.h"
#include "core/metadata/IApplicationMetadataService.h"

namespace Tarnwick::Oxbrel {

namespace {

// The store's identifier wins when the metadata service is there and gives one that is not empty;
// otherwise the fixed identifier at the end is used.
std::string ApplicationIdentifier() {
    if (auto* metadata = Velmora::Core::GetService<Velmora::Metadata::IApplicationMetadataService>())
        if (!metadata->StoreApplicationIdentifier().empty())
            return metadata->StoreApplicationIdentifier();
    return "com.tarnwick.rovanto";
}

} // namespace

QVCoreModules::Rows QVCoreModules::Modules() {
    // The layers and areas of this build, lowest first, then the SDK's own modules.
    static const Rows built = {
        {"core", "1.0.14.0/beta"},
        {"core_runtime", "1.0.14.0/beta"},
        {"core_service_registry", "1.0.14.0/beta"},
        {"core_configuration", "1.0.11.0/beta"},
        {"core_logger", "1.0.9.0/beta"},
        {"core_threading", "1.0.6.0/beta"},
        {"core_reflection", "1.0.8.0/beta"},
        {"core_json", "1.0.12.0/beta"},
        {"core_utilities", "1.0.10.0/beta"},
        {"core_application_metadata", "1.0.4.0/beta"},
        {"data", "1.0.13.0/beta"},
        {"data_preferences_provider", "1.0.7.0/beta"},
        {"data_formatters", "1.0.5.0/beta"},
        {"assets", "1.0.12.0/beta"},
        {"assets_bundles", "1.0.6.0/beta"},
        {"assets_downloads", "1.0.8.0/beta"},
        {"audio", "1.0.9.0/beta"},
        {"localization", "1.0.11.0/beta"},
        {"localization_rtl", "1.0.4.0/beta"},
        {"plugins_support", "1.0.5.0/beta"},
        {"consent", "1.0.10.0/beta"},
        {"consent_views", "1.0.6.0/beta"},
        {"advertising_id", "1.0.5.0/beta"},
        {"advertisements", "1.0.7.0/beta"},
        {"firebase_remote_config", "1.0.9.0/beta"},
        {"firebase_analytics", "1.0.8.0/beta"},
        {"firebase_messaging", "1.0.6.0/beta"},
        {"firebase_crashlytics", "1.0.6.0/beta"},
        {"inapp_purchases", "1.0.15.0/beta"},
        {"inapp_purchases_interface", "1.0.15.0/beta"},
        {"inapp_purchases_android_gp", "1.0.12.0/beta"},
        {"ornatix_cross_promotion", "1.0.9.0/beta"},
        {"cross_promo_vuxo", "1.0.7.0/beta"},
        {"qvsdk", "1.47.1.0/beta"},
        {"qvsdk_mediation_ironsource", "1.47.1.0/beta"},
        {"qvsdk_rewarded", "1.47.1.0/beta"},
        {"qvsdk_interstitial", "1.47.1.0/beta"},
        {"qvsdk_banner", "1.47.1.0/beta"},
        {"qvsdk_impression_tracking", "1.47.1.0/alpha"},
        {"qvsdk_attribution", "1.47.1.0/alpha"},
    };
    // The extra rows go into a copy: in the static table they would pile up with each call, and
    // the identifier could not follow a metadata service that turns up later.
    Rows rows = built;
    rows.emplace_back("Bundle Version", "1.30");
    rows.emplace_back("Product Name", "Rovanto");
    rows.emplace_back("Application Identifier", ApplicationIdentifier());
    return rows;
}

std::string QVCoreModules::ModuleVersion(const std::string& module) {
    for (const auto& [name, version] : Modules())
        if (name == module)
            return version.substr(0, version.find('/'));
    return {};
}

} // namespace Tarnwick::Oxbrel
