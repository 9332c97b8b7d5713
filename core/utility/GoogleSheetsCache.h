#pragma once

#include <string>
#include <vector>

namespace Velmora {

// The spreadsheet a configuration node's content can be imported from (carried by every node).
struct GoogleSheetsCache {
    std::string url;
    std::vector<std::string> sheetsNames;
    std::vector<std::string> sheetsGuids; // parallel to sheetsNames
    std::string preferredSheet;

    // The id of the preferred sheet; empty when it is not listed or has no id.
    [[nodiscard]] std::string PreferredSheetGuid() const {
        for (std::size_t i = 0; i < sheetsNames.size(); ++i)
            if (sheetsNames[i] == preferredSheet)
                return i < sheetsGuids.size() ? sheetsGuids[i] : std::string();
        return {};
    }
};

} // namespace Velmora
