#include "data/controllers/DataContainerControllers.h"

#include <algorithm>

namespace Velmora::Data {

DataContainerController* DataContainerControllers::Find(std::string_view containerKey) const {
    const auto found = std::ranges::find(controllers_, containerKey, &Entry::first);
    return found != controllers_.end() ? found->second.get() : nullptr;
}

void DataContainerControllers::Add(std::shared_ptr<DataContainerController> controller) {
    std::string key = controller->Key();
    const auto found = std::ranges::find(controllers_, key, &Entry::first);
    if (found != controllers_.end())
        found->second = std::move(controller);
    else
        controllers_.emplace_back(std::move(key), std::move(controller));
}

} // namespace Velmora::Data
