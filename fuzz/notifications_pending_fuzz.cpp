// Any text as the simulated plug-in's pending-notifications file: read as entries or as nothing,
// never a crash; what is read writes back to text that reads as the same entries.
#include "plugins/notifications/LocalNotificationsBridge.h"
#include "runtime/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using Velmora::Plugins::Notifications::SimulatedLocalNotifications;

bool Same(const SimulatedLocalNotifications::Pending& a, const SimulatedLocalNotifications::Pending& b) {
    const auto& x = a.notification;
    const auto& y = b.notification;
    return a.id == b.id && a.channelId == b.channelId && x.title == y.title && x.text == y.text &&
           x.smallIcon == y.smallIcon && x.largeIcon == y.largeIcon && x.number == y.number && x.fireTime == y.fireTime;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Runtime::SetLogSink([](Runtime::LogLevel, std::string_view, void*) {}, nullptr);
        return true;
    }();
    (void)quiet;
    const auto first = SimulatedLocalNotifications::ParsePending(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    const auto again =
        SimulatedLocalNotifications::ParsePending(SimulatedLocalNotifications::FormatPending(first), "again.json");
    if (again.size() != first.size())
        __builtin_trap();
    for (std::size_t i = 0; i < first.size(); ++i)
        if (!Same(first[i], again[i]))
            __builtin_trap();
    return 0;
}
