#pragma once

#include "purchases/configuration/InAppPurchasesConfigNode.h"

namespace Velmora::InAppPurchases::Android::Configuration {

// Android stores add the restore of owned purchases as soon as the store first describes the
// products; "PM_FORCE_MANUAL_IAP_RESTORE" "true" in the property list switches it off.
class AndroidInAppPurchasesConfigNode : public InAppPurchases::Configuration::InAppPurchasesConfigNode {
public:
    bool enableAutomaticPurchaseRestoration = true;

    bool ImportConfigurationFromKqsdk(const Config::IKqsdkConfigurationImporter& importer) override {
        InAppPurchasesConfigNode::ImportConfigurationFromKqsdk(importer);
        if (bool manual = false; PlistFlag(importer, "PM_FORCE_MANUAL_IAP_RESTORE", manual))
            enableAutomaticPurchaseRestoration = !manual;
        return true;
    }
};

} // namespace Velmora::InAppPurchases::Android::Configuration
