/*
 * Turns type descriptions into their full names in the same order, with an empty string for a null
 * entry.
 */
#include "core/services/ServiceAttributes.h"

namespace Velmora::Detail {

std::vector<std::string> FullNames(const std::vector<const TypeInfo*>& types) {
    std::vector<std::string> names;
    names.reserve(types.size());
    for (const TypeInfo* type : types)
        names.push_back(type != nullptr ? type->FullName() : std::string());
    return names;
}

} // namespace Velmora::Detail
