/*
 * Lets an ad show unless the package manager returns a launch intent for the promoted bundle id;
 * with no manager shared, or a throwing query, it shows.
 */
#include "crosspromo/targets/LocalAdFilter.h"

#include "plugins/packages/PackageManager.h"
#include "plugins/support/PluginBridges.h"

#include <exception>

namespace Velmora::CrossPromo {

bool LocalAdFilter::CanShowAd(const AdFilterArgs& args) {
    const auto packages = NativePlugins::PluginBridges::Share<NativePlugins::IPackageManager>();
    if (!packages)
        return true;
    try {
        return !packages->getLaunchIntentForPackage(args.bundleId);
    } catch (const std::exception&) {
        return true;
    }
}

} // namespace Velmora::CrossPromo
