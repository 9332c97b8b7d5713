#pragma once

#include "audio/AudioProperties.h"

namespace Velmora::Data {
class IDataService;
}

namespace Velmora::Audio {

// The stored audio settings as properties of the data service's default local container: one
// shared object per key, loaded from storage when first asked for and saved by the data service's
// rules. The audio service installs it while it runs over the framework's data service.
class DataServiceAudioPropertyStore final : public IAudioPropertyStore {
public:
    // Not owned; must outlive the store.
    explicit DataServiceAudioPropertyStore(Data::IDataService& dataService) : dataService_(dataService) {}

    [[nodiscard]] std::shared_ptr<SmartProperty<float>> GetFloat(const std::string& key,
                                                                 float defaultValue) override;
    [[nodiscard]] std::shared_ptr<SmartProperty<std::int32_t>> GetInt(const std::string& key,
                                                                      std::int32_t defaultValue) override;
    [[nodiscard]] std::shared_ptr<SmartProperty<bool>> GetBool(const std::string& key,
                                                               bool defaultValue) override;

private:
    template <typename T>
    std::shared_ptr<SmartProperty<T>> Get(const std::string& key, const T& defaultValue);

    Data::IDataService& dataService_;
};

} // namespace Velmora::Audio
