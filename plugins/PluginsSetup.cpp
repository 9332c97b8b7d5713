/*
 * Connects the simulated plug-ins to the program and loads the scenario their answers come from.
 * Registration fills a catalogue with class and method names and installs the simulation objects
 * as bridges. Starting the simulation then loads a scenario against the global catalogue and hands
 * it to the current PluginSimulation. The names therefore have to be in the global catalogue
 * before the scenario is loaded.
 */
#include "plugins/PluginsSetup.h"

#include "plugins/advertisingid/GoogleAdvertisingId.h"
#include "plugins/appsflyer/AppsFlyerPlugin.h"
#include "plugins/device/NativeUtility.h"
#include "plugins/display/ActivityDisplay.h"
#include "plugins/facebook/FacebookPlugin.h"
#include "plugins/firebase/FirebasePlugins.h"
#include "plugins/inapppurchases/SimulatedInAppPurchases.h"
#include "plugins/ironsource/IronSourcePlugin.h"
#include "plugins/notifications/LocalNotificationsBridge.h"
#include "plugins/packages/PackageManager.h"
#include "plugins/privacy/SimulatedPrivacyPopup.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginSimulation.h"
#include "plugins/webview/SimulatedWebView.h"
#include "runtime/platform/Resources.h"

namespace NativePlugins {

// Only the names go to the catalogue passed in; the bridges are set through PluginBridges
// whichever catalogue that is.
void RegisterSimulatedPlugins(PluginCatalogue& catalogue) {
    // Names come from the interface constants where these exist. SimulatedGoogleAdvertisingId, for
    // one, records its calls and looks up its answers under the same constants, so both sides
    // change together.
    catalogue.Register(IPackageManager::ClassName, {IPackageManager::GetLaunchIntentForPackageMethod});
    catalogue.Register(IPrivacyPopup::ClassName, {IPrivacyPopup::ConfigureMethod, IPrivacyPopup::ShowMethod});
    catalogue.Register(IGoogleAdvertisingId::ClassName, {IGoogleAdvertisingId::FetchMethod});
    // The display is reached in three steps, from activity to window manager to display, so three
    // classes are entered with one method each. A single IActivityDisplay bridge below serves them
    // all.
    catalogue.Register(IActivityDisplay::ActivityClass, {IActivityDisplay::GetWindowManagerMethod});
    catalogue.Register(IActivityDisplay::WindowManagerClass, {IActivityDisplay::GetDefaultDisplayMethod});
    catalogue.Register(IActivityDisplay::DisplayClass, {IActivityDisplay::GetMetricsMethod});
    catalogue.Register(INativeAdvertisements::ClassName,
                       {INativeAdvertisements::GetInstanceMethod, INativeAdvertisements::SetListenerMethod,
                        INativeAdvertisements::DetermineMethod});
    RegisterFirebasePlugins(catalogue);
    RegisterSimulatedWebViews(catalogue);
    RegisterIronSourcePlugins(catalogue);
    RegisterNativeUtilityPlugin(catalogue);
    RegisterAppsFlyerPlugin(catalogue);
    RegisterFacebookPlugin(catalogue);
    SimulatedInAppPurchases::Register(catalogue);
    catalogue.Register(Velmora::Plugins::Notifications::ILocalNotificationsBridge::ClassName,
                       {Velmora::Plugins::Notifications::ILocalNotificationsBridge::RegisterChannelMethod,
                        Velmora::Plugins::Notifications::ILocalNotificationsBridge::SendMethod,
                        Velmora::Plugins::Notifications::ILocalNotificationsBridge::CancelAllMethod});
    // Each object must implement the interface it is set for. The objects hold state, such as the
    // listener of SimulatedNativeAdvertisements or the started flag of SimulatedAppsFlyer, so
    // registering again installs fresh ones without it.
    PluginBridges::Set<IPackageManager>(std::make_shared<SimulatedPackageManager>());
    PluginBridges::Set<IActivityDisplay>(std::make_shared<SimulatedActivityDisplay>());
    PluginBridges::Set<IFirebaseAnalytics>(std::make_shared<SimulatedFirebaseAnalytics>());
    PluginBridges::Set<IFirebaseCrashlytics>(std::make_shared<SimulatedFirebaseCrashlytics>());
    PluginBridges::Set<IFirebaseMessaging>(std::make_shared<SimulatedFirebaseMessaging>());
    PluginBridges::Set<IFirebaseRemoteConfigPlugin>(std::make_shared<SimulatedFirebaseRemoteConfig>());
    PluginBridges::Set<IGoogleAdvertisingId>(std::make_shared<SimulatedGoogleAdvertisingId>());
    PluginBridges::Set<INativeAdvertisements>(std::make_shared<SimulatedNativeAdvertisements>());
    PluginBridges::Set<IIronSourceMediation>(std::make_shared<SimulatedIronSourceMediation>());
    PluginBridges::Set<IIronSourceAdQuality>(std::make_shared<SimulatedIronSourceAdQuality>());
    PluginBridges::Set<IAudienceNetworkAdSettings>(std::make_shared<SimulatedAudienceNetworkAdSettings>());
    PluginBridges::Set<IPrivacyPopup>(std::make_shared<SimulatedPrivacyPopup>());
    PluginBridges::Set<INativeUtility>(std::make_shared<SimulatedNativeUtility>());
    PluginBridges::Set<IAppsFlyer>(std::make_shared<SimulatedAppsFlyer>());
    PluginBridges::Set<IFacebookSdk>(std::make_shared<SimulatedFacebookSdk>());
    PluginBridges::Set<IInAppPurchasesPlugin>(std::make_shared<SimulatedInAppPurchases>());
}

// An empty result means success; any other text is the error to report.
std::string StartPluginSimulation(const std::optional<std::filesystem::path>& scenarioFile, bool windowed) {
    std::filesystem::path file;
    if (scenarioFile) {
        // A given file is final: if it cannot be loaded, the shipped scenario is not tried
        // instead.
        file = *scenarioFile;
    } else if (const auto shipped = Runtime::CurrentResources().Find(ShippedScenarioPath)) {
        file = *shipped;
    } else {
        // The lookup path carries no extension, so it is added for the message: a root of "data"
        // gives "data/Plugins/scenario.json: the shipped plug-in scenario is missing".
        return (Runtime::CurrentResources().Root() / ShippedScenarioPath).string() + ".json" +
               ": the shipped plug-in scenario is missing";
    }
    // The simulation is touched only after a successful load, so an error leaves its window
    // setting and scenario as they were.
    auto loaded = PluginScenario::Load(file, PluginCatalogue::Global());
    if (!loaded.scenario)
        return loaded.error;
    auto& simulation = PluginSimulation::Current();
    // Set before the scenario, so the choice of window delays is already in place when the
    // scenario arrives.
    simulation.SetWindowed(windowed);
    simulation.SetScenario(std::move(*loaded.scenario));
    return {};
}

} // namespace NativePlugins
