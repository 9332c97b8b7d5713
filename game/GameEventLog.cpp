/*
 * Keeps an in-memory list of tracked events and state changes, each stamped with the current frame
 * count, and renders it as text lines. Both recording calls go through one helper, which first
 * appends the line to the followed file, if one is open, and then stores the entry. The list and
 * the stream are function-local statics, so entries build up across scenes until they are cleared.
 */
#include "game/GameEventLog.h"

#include "runtime/time/Time.h"

#include <fstream>

namespace Game {
namespace {

std::vector<GameEventLog::Entry>& Log() {
    static std::vector<GameEventLog::Entry> entries;
    return entries;
}

std::ofstream& Followed() {
    static std::ofstream file;
    return file;
}

std::string Line(const GameEventLog::Entry& entry) {
    std::string text = std::to_string(entry.frame) + " " + entry.name;
    for (const auto& [key, value] : entry.parameters)
        text += " " + key + "=" + value;
    return text + "\n";
}

void Add(GameEventLog::Entry entry) {
    if (std::ofstream& file = Followed(); file.is_open()) {
        // The line is built while the entry is intact, as the move below takes its strings.
        const std::string line = Line(entry);
        file.write(line.data(), static_cast<std::streamsize>(line.size()));
        file.flush();
    }
    Log().push_back(std::move(entry));
}

} // namespace

std::string GameEventLog::Entry::Parameter(const std::string& key) const {
    for (const auto& [name, value] : parameters)
        if (name == key)
            return value;
    return {};
}

void GameEventLog::Track(const std::string& name, const Parameters& parameters) {
    Add({Runtime::Time::frameCount(), name, parameters});
}

void GameEventLog::StateChanged(const std::string& state) {
    Add({Runtime::Time::frameCount(), "state:" + state, {}});
}

const std::vector<GameEventLog::Entry>& GameEventLog::Entries() { return Log(); }

std::vector<std::string> GameEventLog::Names() {
    std::vector<std::string> names;
    for (const auto& entry : Log())
        names.push_back(entry.name);
    return names;
}

std::string GameEventLog::Text() {
    std::string text;
    for (const auto& entry : Log())
        text += Line(entry);
    return text;
}

bool GameEventLog::WriteTo(const std::filesystem::path& path, std::string* error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string text = Text();
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing writes out what is still buffered, so the check below also sees a late error such as
    // a full disk.
    file.close();
    if (!file) {
        if (error != nullptr)
            *error = "'" + path.string() + "' could not be written";
        return false;
    }
    return true;
}

bool GameEventLog::Follow(const std::filesystem::path& path, std::string* error) {
    std::ofstream& file = Followed();
    if (file.is_open())
        file.close();
    if (path.empty())
        return true;
    file.open(path, std::ios::binary | std::ios::trunc);
    // With two entries already logged, the new file starts with their two lines, and the third
    // comes from Add.
    const std::string text = Text();
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.flush();
    if (!file) {
        file.close();
        if (error != nullptr)
            *error = "'" + path.string() + "' could not be written";
        return false;
    }
    return true;
}

// Empties the list only; a followed file stays open and keeps its lines.
void GameEventLog::Clear() { Log().clear(); }

} // namespace Game
