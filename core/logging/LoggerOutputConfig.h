#pragma once

#include "core/base/Event.h"
#include "core/logging/CategoryConfig.h"
#include "core/logging/LoggerOutput.h"

#include <memory>
#include <vector>

namespace Velmora::FilteredLogger {

// One output's configuration: which output, which severities, and per-category filters.
class ILoggerOutputConfig {
public:
    virtual ~ILoggerOutputConfig() = default;
    // The configuration's full class name, as warnings about it name it.
    [[nodiscard]] virtual std::string_view TypeName() const {
        return "Velmora.FilteredLogger.ILoggerOutputConfig";
    }
    // Null when the configuration has no categories.
    [[nodiscard]] virtual const std::vector<Config::CategoryConfig>* Categories() const = 0;
    [[nodiscard]] virtual Severity TypeFilter() const = 0;
    [[nodiscard]] virtual LoggerOutputType OutputProviderType() const = 0;
    // A configuration that replaces the built-in output while it is active.
    [[nodiscard]] virtual bool DisableBuiltInOutput() const = 0;
};

// The built-in output: everything to the engine's log.
class DefaultOutputConfig final : public ILoggerOutputConfig {
public:
    [[nodiscard]] std::string_view TypeName() const override {
        return "Velmora.FilteredLogger.DefaultOutputConfig";
    }
    [[nodiscard]] const std::vector<Config::CategoryConfig>* Categories() const override { return nullptr; }
    [[nodiscard]] Severity TypeFilter() const override { return typeFilter; }
    [[nodiscard]] LoggerOutputType OutputProviderType() const override { return outputProviderType; }
    [[nodiscard]] bool DisableBuiltInOutput() const override { return false; }

    Severity typeFilter = EverySeverity;
    LoggerOutputType outputProviderType = Output::EngineOutput::Type;
};

// A supplier of output configurations (the logger configuration service). It reports a change as
// (new, old); either may be null, and both may be the same object whose content changed.
class ILoggerOutputConfigLoader {
public:
    virtual ~ILoggerOutputConfigLoader() = default;
    Event<const std::shared_ptr<ILoggerOutputConfig>&, const std::shared_ptr<ILoggerOutputConfig>&>
        LoggerOutputConfigChangedFrom;
    [[nodiscard]] virtual bool AutogenerateCategories() const = 0;
    [[nodiscard]] virtual std::shared_ptr<ILoggerOutputConfig> Load() = 0;
};

} // namespace Velmora::FilteredLogger
