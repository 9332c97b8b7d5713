#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Tarnwick::Oxbrel {

struct QVSDKVersion {
    static constexpr const char* Version = "1.47.1";
};

// The modules this application is built of, with their versions ("1.0.14.0/beta"), in a fixed
// order, then the application's own rows. Crash reports get every row as a custom key; the
// attribution data reads some.
class QVCoreModules {
public:
    using Rows = std::vector<std::pair<std::string, std::string>>;
    [[nodiscard]] static Rows Modules();
    // The version of a module: the text before the first "/" of its row, or "" when not listed.
    [[nodiscard]] static std::string ModuleVersion(const std::string& module);
};

} // namespace Tarnwick::Oxbrel
