#pragma once

#include "core/facade/ILoggerConfiguratorService.h"
#include "core/services/AsyncCoreService.h"

namespace Velmora::FilteredLoggerConfigurator {

// Publishes the logger's configuration node through Core. Its start hands the logger the node
// loader (once per run), so that from then on the configured output writes; it reads nothing else.
class LoggerConfiguratorService final : public AsyncCoreService, public ILoggerConfiguratorService {
public:
    [[nodiscard]] std::shared_ptr<FilteredLogger::ILoggerOutputConfig> LoggerOutputConfig() const override;

protected:
    void OnInitialize(std::function<void(bool)> callback) override;
    void OnDeinitialize(std::function<void()> callback) override { callback(); }
};

} // namespace Velmora::FilteredLoggerConfigurator
