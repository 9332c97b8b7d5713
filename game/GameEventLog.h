#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Game {

// What the game asked the SDK wrapper to track (names and parameters, before any consent filter)
// and each change of the game state, by frame: the record by which two runs of the same seed and
// input are compared. Main thread only.
class GameEventLog {
public:
    // An event's parameters in the order the game gave them.
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    struct Entry {
        std::int64_t frame = 0;
        std::string name; // an event name, or "state:" and the state
        Parameters parameters;
        // The value of a parameter; empty when the event has none of that name.
        [[nodiscard]] std::string Parameter(const std::string& key) const;
        bool operator==(const Entry&) const = default;
    };

    static void Track(const std::string& name, const Parameters& parameters = {});
    static void StateChanged(const std::string& state);

    [[nodiscard]] static const std::vector<Entry>& Entries();
    // The event names in order (tests).
    [[nodiscard]] static std::vector<std::string> Names();
    // One line per entry: "frame name key=value ...".
    [[nodiscard]] static std::string Text();
    // Writes `Text()` to a file (replacing it); false with the reason when it cannot be written.
    static bool WriteTo(const std::filesystem::path& path, std::string* error = nullptr);
    // From now on each entry is also appended to the file as it comes (the file starts with what
    // is there so far), so a windowed run shows its progress while it plays; an empty path stops
    // that. False with the reason when the file cannot be written.
    static bool Follow(const std::filesystem::path& path, std::string* error = nullptr);
    static void Clear();
};

} // namespace Game
