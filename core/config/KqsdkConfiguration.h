#pragma once

#include <string>
#include <string_view>

namespace Velmora::Config {

// Reads the earlier SDK's platform property lists (Android parameters and the iOS list).
class IKqsdkConfigurationImporter {
public:
    virtual ~IKqsdkConfigurationImporter() = default;
    [[nodiscard]] virtual bool ContainsKeyAndroid(std::string_view key) const = 0;
    // The key's value as text; empty when it is missing.
    [[nodiscard]] virtual std::string GetValueAndroid(std::string_view key) const = 0;
    [[nodiscard]] virtual std::string GetValueIos(std::string_view key) const = 0;
};

// A configuration node that can fill itself from those lists.
class IKqsdkConfigurationImportingConfigNode {
public:
    virtual ~IKqsdkConfigurationImportingConfigNode() = default;
    virtual bool ImportConfigurationFromKqsdk(const IKqsdkConfigurationImporter& importer) = 0;
};

} // namespace Velmora::Config
