// Any text as a plug-in scenario against a small catalogue: it is read or refused with a message
// naming the place, never a crash; what reads gives each scripted method at least one answer.
#include "plugins/support/PluginCatalogue.h"
#include "plugins/support/PluginScenario.h"
#include "runtime/base/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const NativePlugins::PluginCatalogue catalogue = [] {
        Runtime::SetLogSink([](Runtime::LogLevel, std::string_view, void*) {}, nullptr);
        NativePlugins::PluginCatalogue made;
        made.Register("com.example.Plug", {"fetch", "configure"});
        return made;
    }();
    const auto parsed = NativePlugins::PluginScenario::Parse(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", catalogue);
    if (parsed.scenario) {
        for (const char* method : {"fetch", "configure"})
            if (const auto* answers = parsed.scenario->Answers("com.example.Plug", method);
                answers != nullptr && answers->empty())
                __builtin_trap();
    } else if (parsed.error.rfind("fuzz.json: ", 0) != 0) {
        __builtin_trap();
    }
    return 0;
}
