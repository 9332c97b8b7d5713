/*
 * Keeps one process-wide freeze function that the game installs and passes its token to whoever
 * pauses; with none installed, Pause gives a null token and changes nothing.
 */
#include "plugins/support/EnginePause.h"

namespace NativePlugins {
namespace {

EnginePause::Freezer& CurrentFreezer() {
    static EnginePause::Freezer freezer;
    return freezer;
}

} // namespace

void EnginePause::SetFreezer(Freezer freezer) { CurrentFreezer() = std::move(freezer); }

bool EnginePause::HasFreezer() { return static_cast<bool>(CurrentFreezer()); }

EnginePause::Token EnginePause::Pause(std::string_view owner) {
    const auto& freezer = CurrentFreezer();
    return freezer ? freezer(owner) : nullptr;
}

} // namespace NativePlugins
