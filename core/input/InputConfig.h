#pragma once

#include "core/config/ConfigNode.h"

#include <string>

namespace Velmora::Input {

// The node "inputConfig": whether the input service makes the interface's input dispatcher.
class InputConfig : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "inputConfig";
    static constexpr const char* DefaultNodeFileName = "Input Config Node";

    bool createEventSystem = true;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
};

} // namespace Velmora::Input
