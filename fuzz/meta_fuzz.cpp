// Any bytes as the text of a cache side file, through the reader that decides whether the entry
// is trusted. Untrusted text is expected; crashes, leaks and undefined behaviour are not, and a
// trusted entry must never name an extension outside the content-type table.
#include "assets/AssetsContentTypes.h"
#include "assets/AssetsTypes.h"
#include "assets/Cache.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        Velmora::RegisterCoreTypes(Velmora::TypeRegistry::Global());
        Velmora::Assets::RegisterAssetsTypes(Velmora::TypeRegistry::Global());
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto metadata = Velmora::Assets::Cache::ParseFileMeta(text))
        if (!Velmora::Assets::AssetsContentTypes::IsKnownExtension(metadata->fileExtension))
            std::abort();
    return 0;
}
