#pragma once

#include "core/config/ConfigNode.h"

#include <string>

namespace Velmora {

// The node "activityConfig": the identifier of the application state that stands for the activity.
class ActivityConfig : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "activityConfig";
    static constexpr const char* DefaultNodeFileName = "Activity Config Node";

    std::string activityStateKey = "activity";

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

} // namespace Velmora
