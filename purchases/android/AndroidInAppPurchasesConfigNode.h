#pragma once

#include "purchases/configuration/InAppPurchasesConfigNode.h"

namespace Velmora::InAppPurchases::Android::Configuration {

// Android stores add the restore of owned purchases as soon as the store first describes the
// products; "PM_FORCE_MANUAL_IAP_RESTORE" "true" in the property list switches it off.
class AndroidInAppPurchasesConfigNode : public InAppPurchases::Configuration::InAppPurchasesConfigNode {
public:
    bool enableAutomaticPurchaseRestoration = true;
    // The store's public key for the application (Base64 of the X.509 key): purchase reports must
    // carry the store's signature under it. Empty: reports are taken unchecked, with a warning.
    std::string publicKey;

    bool ImportConfigurationFromKqsdk(const Config::IKqsdkConfigurationImporter& importer) override {
        InAppPurchasesConfigNode::ImportConfigurationFromKqsdk(importer);
        if (bool manual = false; PlistFlag(importer, "PM_FORCE_MANUAL_IAP_RESTORE", manual))
            enableAutomaticPurchaseRestoration = !manual;
        return true;
    }
};

} // namespace Velmora::InAppPurchases::Android::Configuration
