#pragma once

// The provider contract is part of the data service's facade.
#include "core/facade/IDataProvider.h"

#include <memory>
#include <utility>

namespace Velmora::Data {

// The pair a provider reports in a conflict.
class ConflictingDataProviders final : public IConflictingDataProviders {
public:
    ConflictingDataProviders(std::shared_ptr<IDataProvider> current,
                             std::shared_ptr<IDataProvider> alternative)
        : current_(std::move(current)), alternative_(std::move(alternative)) {}
    [[nodiscard]] std::shared_ptr<IDataProvider> CurrentDataProvider() const override { return current_; }
    [[nodiscard]] std::shared_ptr<IDataProvider> AlternativeDataProvider() const override {
        return alternative_;
    }

private:
    std::shared_ptr<IDataProvider> current_;
    std::shared_ptr<IDataProvider> alternative_;
};

} // namespace Velmora::Data
