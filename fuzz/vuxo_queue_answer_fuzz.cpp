// Any bytes as the cross-promotion server's queue answer: read or refused with a log line, never
// a crash; what is handed on is within the limits and names only addresses the reader allows.
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "crosspromo/CrossPromoTypes.h"
#include "crosspromo/vuxo/QueueAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Velmora::CrossPromo;
    static const bool registered = [] {
        Velmora::RegisterCoreTypes(Velmora::TypeRegistry::Global());
        RegisterCrossPromoTypes(Velmora::TypeRegistry::Global());
        return true;
    }();
    (void)registered;
    Vuxo::QueueAnswerOptions options;
    options.appId = "com.rovanto.game";
    options.bannerHtmlContainer = "https://cdn.example.com/banner.html";
    const auto answer =
        Vuxo::QueueAnswerReader::Read(std::string_view(reinterpret_cast<const char*>(data), size), options);
    for (const auto& [unit, entries] : answer.waterfalls) {
        if (entries.empty() || entries.size() > Vuxo::QueueAnswerReader::MaximumElementsPerUnit)
            __builtin_trap();
        for (const WaterfallEntry& entry : entries) {
            if (entry.internalId.empty() || !Vuxo::QueueAnswerReader::IsFetchableFileUrl(entry.contentAssetsUrl.at("video")))
                __builtin_trap();
            if (unit != AdUnit::EmbeddedSquare && unit != AdUnit::Banner &&
                !Vuxo::QueueAnswerReader::IsFetchableFileUrl(entry.hostAssetUrl))
                __builtin_trap();
        }
    }
    return 0;
}
