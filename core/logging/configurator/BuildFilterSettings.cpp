#include "core/logging/configurator/BuildFilterSettings.h"

#include "core/reflection/TypeRegistry.h"

#include <array>

namespace Velmora::FilteredLoggerConfigurator {

FilteredLogger::LoggerOutputType BuildFilterSettings::OutputProviderType() const {
    static const std::array known{FilteredLogger::Output::EngineOutput::Type,
                                  FilteredLogger::Output::ConsoleOutput::Type};
    if (outputType.empty())
        return {};
    const TypeInfo* type = TypeRegistry::Global().GetTypeIncludingFormerNames(outputType);
    if (type == nullptr)
        return {};
    for (const auto& output : known)
        if (output.name == type->FullName())
            return output;
    return {};
}

} // namespace Velmora::FilteredLoggerConfigurator
