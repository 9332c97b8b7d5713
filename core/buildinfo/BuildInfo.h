#pragma once

#include "core/buildinfo/BuildInfoConfigNode.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmora {

// The build's product, version, number and time, from the document's "BuildInfo" node, read once
// per process. A document without that node gets one from this build's own values (BuildDefines,
// made by CMake) before it is read, the way the build tooling writes it into a shipped document.
class BuildInfo {
public:
    BuildInfo() = delete;

    [[nodiscard]] static const std::shared_ptr<BuildInfoConfigNode>& ConfigNode();
    [[nodiscard]] static const std::string& BuildVersion() { return ConfigNode()->version; }
    [[nodiscard]] static std::int32_t BuildNumber() { return ConfigNode()->build; }
    [[nodiscard]] static DateTime BuildDateTime() { return ConfigNode()->DateTime(); }
    [[nodiscard]] static const std::string& InfoString() { return ConfigNode()->InfoString(); }

    // A node filled with this build's values.
    [[nodiscard]] static std::shared_ptr<BuildInfoConfigNode> FromBuildDefines();
    // Forgets the node read (tests).
    static void Reset();
};

} // namespace Velmora
