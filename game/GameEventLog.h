#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Game {

// What the game asked the SDK wrapper to track (names and parameters, before any consent filter)
// and each change of the game state, by frame: the record by which two runs of the same seed and
// input are compared. Main thread only.
class GameEventLog {
public:
    struct Entry {
        std::int64_t frame = 0;
        std::string name;                              // an event name, or "state:" and the state
        std::map<std::string, std::string> parameters; // in key order
        bool operator==(const Entry&) const = default;
    };

    static void Track(const std::string& name, const std::map<std::string, std::string>& parameters = {});
    static void StateChanged(const std::string& state);

    [[nodiscard]] static const std::vector<Entry>& Entries();
    // The event names in order (tests).
    [[nodiscard]] static std::vector<std::string> Names();
    // One line per entry: "frame name key=value ...".
    [[nodiscard]] static std::string Text();
    static void Clear();
};

} // namespace Game
