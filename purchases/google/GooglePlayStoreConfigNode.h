/*
 * Binds the Android purchase settings to the Google Play store: it names the configuration key and
 * answers the base import's two property-list questions from the importer's Android side.
 */
#pragma once

#include "purchases/android/AndroidInAppPurchasesConfigNode.h"

namespace Velmora::InAppPurchases::Android::GooglePlayStore::Configuration {

// The node the Google Play store service reads; the import reads the Android property list.
class GooglePlayStoreConfigNode : public Android::Configuration::AndroidInAppPurchasesConfigNode {
public:
    // GoogleInAppPurchasesService looks the node up under this same key, so changing it makes the
    // service miss existing entries and fall back to default settings.
    static constexpr const char* ConfigKey = "iapsAndroidGooglePlayStore";
    static constexpr const char* DefaultNodeFileName = "Google Play Store Config Node";

    [[nodiscard]] std::string Key() const override { return ConfigKey; }

protected:
    [[nodiscard]] bool PlistContainsKey(const Config::IKqsdkConfigurationImporter& importer,
                                        std::string_view key) const override {
        return importer.ContainsKeyAndroid(key);
    }
    [[nodiscard]] std::string GetPlistValue(const Config::IKqsdkConfigurationImporter& importer,
                                            std::string_view key) const override {
        return importer.GetValueAndroid(key);
    }
};

} // namespace Velmora::InAppPurchases::Android::GooglePlayStore::Configuration
