#pragma once

#include "data/controllers/DataContainerController.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::Data {

// The registry of the data service's container controllers, in insertion order (the internal
// container first). Entries are added when controllers are created and never removed; a second
// controller under a key replaces the first in its place. Main thread only.
class DataContainerControllers {
public:
    using Entry = std::pair<std::string, std::shared_ptr<DataContainerController>>;

    [[nodiscard]] const std::vector<Entry>& Controllers() const { return controllers_; }
    [[nodiscard]] DataContainerController* Find(std::string_view containerKey) const;

    void Add(std::shared_ptr<DataContainerController> controller);

private:
    std::vector<Entry> controllers_;
};

} // namespace Velmora::Data
