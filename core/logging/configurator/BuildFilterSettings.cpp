/*
 * Turns the stored output name into one of the two known output types, trying it first as a
 * current name and then through the type registry as a former one.
 */
#include "core/logging/configurator/BuildFilterSettings.h"

#include "core/reflection/TypeRegistry.h"

#include <array>

namespace Velmora::FilteredLoggerConfigurator {

FilteredLogger::LoggerOutputType BuildFilterSettings::OutputProviderType() const {
    static const std::array known{FilteredLogger::Output::EngineOutput::Type,
                                  FilteredLogger::Output::ConsoleOutput::Type};
    const auto byName = [](std::string_view name) -> FilteredLogger::LoggerOutputType {
        for (const auto& output : known)
            if (output.name == name)
                return output;
        // A null create marks no match; Logger then keeps the entry without an output and writes
        // nothing for it.
        return {};
    };
    if (outputType.empty())
        return {};
    if (const auto current = byName(outputType); current.create != nullptr)
        return current;
    const TypeInfo* type = TypeRegistry::Global().GetTypeIncludingFormerNames(outputType);
    return type != nullptr ? byName(type->FullName()) : FilteredLogger::LoggerOutputType{};
}

} // namespace Velmora::FilteredLoggerConfigurator
