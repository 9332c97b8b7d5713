#pragma once

#include "runtime/objects/Component.h"

#include <functional>
#include <memory>
#include <string_view>

namespace NativePlugins {

// What a plug-in that "pauses the engine" while its own screen is up does on this platform: game
// time stops (frames still run, so the simulated screen is drawn and takes clicks). The game owns
// its time and installs the freeze; without one a pause changes nothing. Main thread only.
class EnginePause {
public:
    // Held for as long as the pause lasts; dropping it resumes.
    using Token = std::shared_ptr<void>;
    using Freezer = std::function<Token(std::string_view owner)>;

    // Replaces the freeze (none: pauses change nothing). Tokens already given keep their own.
    static void SetFreezer(Freezer freezer);
    [[nodiscard]] static bool HasFreezer();
    [[nodiscard]] static Token Pause(std::string_view owner);
};

// Keeps a pause for as long as the object it is on lives: a plug-in's own screen, which the world
// destroys on a close or at the end of the run (while the game's time still exists).
class EnginePauseHolder final : public Runtime::Cloneable<EnginePauseHolder> {
public:
    EnginePause::Token token;
};

} // namespace NativePlugins
