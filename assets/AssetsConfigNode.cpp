/*
 * Looks up resources and variants in the assets configuration and converts the retention setting
 * to a time span. Lookups scan in configured order and throw ArgumentException when nothing
 * matches. Results point into the configuration itself, so changing its vectors can invalidate
 * them.
 */
#include "assets/AssetsConfigNode.h"

#include "core/diagnostics/CoreException.h"
#include "core/text/Format.h"

#include <algorithm>

namespace Velmora::Assets {

std::vector<AssetsResourceVariant*> AssetsResource::GetVariants() {
    std::vector<AssetsResourceVariant*> all;
    if (!HasVariants()) {
        all.push_back(&defaultVariant);
        return all;
    }
    for (auto& variant : variants)
        all.push_back(&variant);
    return all;
}

AssetsResourceVariant& AssetsResource::GetVariant(const std::vector<std::string>& defaultVariants) {
    if (!HasVariants())
        return defaultVariant;
    // Configured order decides, not the order of defaultVariants: with variants "low", "high" and
    // defaults "high", "low", the result is "low".
    for (auto& variant : variants)
        if (std::find(defaultVariants.begin(), defaultVariants.end(), variant.identifier) !=
            defaultVariants.end())
            return variant;
    throw ArgumentException("Resource with identifier \"" + identifier +
                            "\" contains at least one variant. None from default variants were found. Use "
                            "GetVariant with variantName instead.");
}

// Searches variants only, so a resource without any throws here, even for the default variant's
// own identifier.
AssetsResourceVariant& AssetsResource::GetVariant(std::string_view variantIdentifier) {
    for (auto& variant : variants)
        if (variant.identifier == variantIdentifier)
            return variant;
    throw ArgumentException("Variant with identifier \"" + std::string(variantIdentifier) +
                            "\" does not exist in \"" + identifier + "\" resource.");
}

AssetsResource& AssetsConfigNode::FindResource(std::string_view resourceName) {
    for (auto& resource : resources)
        if (resource.identifier == resourceName)
            return resource;
    throw ArgumentException(Format("Could not find resource named \"{0}\" in Assets config.", resourceName));
}

TimeSpan AssetsConfigNode::TemporaryResourcesRetentionTimeSpan() {
    // Computed on the first call and kept: 7 days become 7 * TicksPerDay, and later changes to
    // temporaryResourcesRetention have no effect on it.
    if (!temporaryResourcesRetentionTimeSpan_)
        temporaryResourcesRetentionTimeSpan_ = TimeSpan{temporaryResourcesRetention * TimeSpan::TicksPerDay};
    return *temporaryResourcesRetentionTimeSpan_;
}

} // namespace Velmora::Assets
