/*
 * Simulates scheduled notifications by keeping the pending set in a JSON file that outlives the
 * run. Sending loads the set once into `pending_`, appends to it and rewrites the whole file;
 * cancelling replaces both with an empty set. PendingNotifications goes back to the file instead
 * of using the copy in memory. Registered channels are kept in memory alone, so each run has to
 * register a channel before it sends on it.
 */
#include "plugins/notifications/LocalNotificationsBridge.h"

#include "core/json/JsonParser.h"
#include "core/logging/Log.h"
#include "plugins/support/PluginSimulation.h"
#include "core/time/DateTime.h"
#include "core/tree/PropertyTree.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace Velmora::Plugins::Notifications {
namespace {

// Accepts the text only if all of it is one number in range: "12" passes, while "", "+12" and
// "12x" fail. After a failure `value` may still have changed, since "12x" stores 12 before the end
// check refuses it; an out-of-range number leaves it as it was.
template <typename Integer> bool ToInteger(const std::string& text, Integer& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        // The cast matters where char is signed: bytes of 0x80 and above would be negative and
        // count as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            quoted += escaped;
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::string FormatFireTime(Runtime::Ticks ticks) {
    const auto parts = DateTime{ticks}.ToParts();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.year, parts.month, parts.day,
                  parts.hour, parts.minute, parts.second);
    return text;
}

SimulatedLocalNotifications::SimulatedLocalNotifications(std::filesystem::path pendingFile)
    : pendingFile_(std::move(pendingFile)) {}

void SimulatedLocalNotifications::Record(std::string call) {
    Log::Info("Local notifications: " + call);
    // The lock covers just the list, not the logging before it; the text is moved away only after
    // it has been logged.
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> SimulatedLocalNotifications::Calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

void SimulatedLocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    NativePlugins::PluginSimulation::Current().RecordCall(ClassName, RegisterChannelMethod,
                                                          {NativePlugins::Plain(channel.id)});
    // A channel registered twice is listed once, though both calls are recorded.
    if (std::find(channels_.begin(), channels_.end(), channel.id) == channels_.end())
        channels_.push_back(channel.id);
    Record("RegisterNotificationChannel " + channel.id);
}

int SimulatedLocalNotifications::SendNotification(const LocalNotification& notification,
                                                  const std::string& channelId) {
    Record("SendNotification " + channelId + " " + FormatFireTime(notification.fireTime) + " " + notification.title);
    auto& simulation = NativePlugins::PluginSimulation::Current();
    simulation.RecordCall(ClassName, SendMethod,
                          {NativePlugins::Plain(channelId), NativePlugins::Plain(FormatFireTime(notification.fireTime)),
                           NativePlugins::Plain(notification.title)});
    const auto answer = simulation.NextAnswer(ClassName, SendMethod);
    // Either switch blocks: the public flag holds for every call, the scripted outcome for this
    // one.
    const bool blocked = blockedByUser || (answer && answer->outcome == "blocked");
    // The channel check comes before the blocked one, so an unknown channel yields -1 even when
    // the player has blocked notifications.
    if (std::find(channels_.begin(), channels_.end(), channelId) == channels_.end()) {
        Log::Warning("Local notifications: no channel '" + channelId + "' was registered; nothing is scheduled.");
        return -1;
    }
    // The first send of a run must read what the previous run left, or the write below would
    // replace those entries with the new one alone.
    if (!pending_)
        pending_ = PendingNotifications();
    auto& pending = *pending_;
    // The new id is one above the highest pending: with ids 1 and 4 it goes 1, 2, 5 and ends at 5.
    // An empty set gives 1, so numbering starts over after a cancel.
    int id = 1;
    for (const auto& entry : pending)
        id = std::max(id, entry.id + 1);
    // A blocked send still gets a plausible id, so the caller cannot tell it from a scheduled one.
    // Nothing is stored, so the next send can return the same id.
    if (blocked)
        return id;
    pending.push_back({id, channelId, notification});
    WritePending(pending);
    return id;
}

void SimulatedLocalNotifications::CancelAllNotifications() {
    Record("CancelAllNotifications");
    NativePlugins::PluginSimulation::Current().RecordCall(ClassName, CancelAllMethod, {});
    // Emplacing an empty set, rather than resetting the optional, marks it as loaded; the next
    // send then starts from nothing and does not read the file again.
    pending_.emplace();
    WritePending({});
}

std::string SimulatedLocalNotifications::FormatPending(const std::vector<Pending>& pending) {
    std::ostringstream out;
    out << "[";
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto& entry = pending[i];
        const auto& n = entry.notification;
        out << (i ? ",\n " : "\n ") << "{\"id\": " << entry.id << ", \"channel\": " << Quote(entry.channelId)
            << ", \"title\": " << Quote(n.title) << ", \"text\": " << Quote(n.text)
            << ", \"smallIcon\": " << Quote(n.smallIcon) << ", \"largeIcon\": " << Quote(n.largeIcon)
            << ", \"number\": " << n.number << ", \"fireTime\": " << n.fireTime << "}";
    }
    out << "\n]\n";
    return out.str();
}

void SimulatedLocalNotifications::WritePending(const std::vector<Pending>& pending) const {
    std::error_code error;
    std::filesystem::create_directories(pendingFile_.parent_path(), error);
    // The text goes to a ".new" file beside the target and is then renamed over it, so a failure
    // while writing leaves the previous set readable.
    const auto temporary = std::filesystem::path(pendingFile_).concat(".new");
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << FormatPending(pending);
        if (!file) {
            Log::Error("Local notifications: '" + pendingFile_.string() + "' cannot be written.");
            return;
        }
    }
    // The stream's block has ended by now, so the file is flushed and closed before it is renamed.
    // The rename also overwrites `error`, which drops any result of creating the directories.
    std::filesystem::rename(temporary, pendingFile_, error);
    if (error)
        Log::Error("Local notifications: '" + pendingFile_.string() + "' cannot be written.");
}

std::vector<SimulatedLocalNotifications::Pending> SimulatedLocalNotifications::PendingNotifications() const {
    std::ifstream file(pendingFile_, std::ios::binary);
    // A file that cannot be opened, as on a first run, counts as nothing pending and gives no
    // warning.
    if (!file)
        return {};
    std::ostringstream text;
    text << file.rdbuf();
    return ParsePending(text.str(), pendingFile_.string());
}

std::vector<SimulatedLocalNotifications::Pending> SimulatedLocalNotifications::ParsePending(std::string_view text,
                                                                                          const std::string& origin) {
    std::vector<Pending> pending;
    std::shared_ptr<PropertyTree> tree;
    try {
        tree = Serialization::Json::JsonParser::ParseJsonToPropertyTree(text);
    } catch (const std::exception& error) {
        Log::Warning("Local notifications: '" + origin + "' is damaged (" + error.what() + "); it holds nothing.");
    }
    if (!tree)
        return pending;
    for (const auto& item : tree->PropertyTrees()) {
        const auto& node = item.second;
        Pending entry;
        // A missing key reads as empty text. That fails ToInteger, so an entry without a usable id
        // or fire time is skipped, while missing texts simply stay empty and `number` is optional.
        const auto field = [&node](std::string_view key) {
            const auto cell = node->Properties().Find(key);
            return cell != nullptr ? (*cell)->Value() : std::string();
        };
        if (!ToInteger(field("id"), entry.id) || !ToInteger(field("fireTime"), entry.notification.fireTime))
            continue;
        (void)ToInteger(field("number"), entry.notification.number);
        entry.channelId = field("channel");
        entry.notification.title = field("title");
        entry.notification.text = field("text");
        entry.notification.smallIcon = field("smallIcon");
        entry.notification.largeIcon = field("largeIcon");
        pending.push_back(std::move(entry));
    }
    return pending;
}

} // namespace Velmora::Plugins::Notifications
