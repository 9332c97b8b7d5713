#include "core/logging/configurator/LoggerConfiguratorConfigNode.h"

namespace Velmora::FilteredLoggerConfigurator {

const std::vector<FilteredLogger::Config::CategoryConfig>* LoggerConfiguratorConfigNode::Categories() const {
    if (!allCategories_) {
        std::vector<FilteredLogger::Config::CategoryConfig> all = predefinedCategories.categories;
        all.insert(all.end(), customCategories.begin(), customCategories.end());
        for (const CategoryGroup& group : groupedCategories)
            all.insert(all.end(), group.categories.begin(), group.categories.end());
        allCategories_ = std::move(all);
    }
    return &*allCategories_;
}

void LoggerConfiguratorConfigNode::OnContentExternallyUpdated() {
    // A patch may have changed the lists: combine them again on the next read.
    allCategories_.reset();
}

} // namespace Velmora::FilteredLoggerConfigurator
