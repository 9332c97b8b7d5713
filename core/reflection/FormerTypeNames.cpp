/*
 * Maps the current full name of a type to the names it was stored under before. The rows view
 * constexpr arrays with static storage, so a returned span stays valid for the whole run and a
 * lookup allocates nothing.
 */
#include "core/reflection/FormerTypeNames.h"

#include <array>
#include <utility>

namespace Velmora {
namespace {

using namespace std::string_view_literals;

// "…, Rovanto" names the application's main code module, where these classes lived before the
// framework had modules of its own.
constexpr std::array propertyTree{"Velmora.Data.PropertyTree"sv, "Velmora.Data.Container"sv};
// These former names lack the argument count that the current name, the key in the table below,
// carries. They include a module, so there is one entry for each module.
constexpr std::array smartProperty{"Velmora.SmartProperty, Rovanto"sv, "Velmora.SmartProperty, Core"sv};
constexpr std::array iSmartProperty{"Velmora.Data.ISmartProperty"sv};
constexpr std::array iSmartPropertyOfT{"Velmora.Data.ISmartProperty`1"sv};
constexpr std::array externalUpdateController{"Velmora.Data.IExternalUpdateController"sv};
constexpr std::array externalUpdateNotifier{"Velmora.Data.IExternalUpdateNotifier"sv};
// The full name is the same as today's and just the module differs, so the module part is what
// makes these former names distinct.
constexpr std::array propertyData{"Velmora.Data.PropertyData, Rovanto"sv,
                                  "Velmora.Data.PropertyData, Data"sv};
constexpr std::array dataService{"Velmora.Data.Data"sv};
constexpr std::array audioService{"Velmora.Audio.CoreAudio"sv};
constexpr std::array localizationService{"Velmora.Localization.LocaleService"sv,
                                         "Velmora.Localization.Locale"sv};
constexpr std::array localizedTextSetter{"Velmora.Localization.Internal.LocaleTextSetter"sv};
constexpr std::array behaviourHost{"Velmora.Engine.BehaviourHost"sv};
constexpr std::array loggerConfigurator{"FilteredLoggerConfigurator.LoggerConfigurator"sv,
                                        "FilteredLoggerConfigurator.LoggerConfiguratorService"sv};

// The keys are full names without a module. The size is written out: a row beyond 13 does not
// compile, while a removed row would leave an empty entry at the end unless the number is lowered
// too.
constexpr std::array<std::pair<std::string_view, std::span<const std::string_view>>, 13> rows{{
    {"Velmora.PropertyTree", propertyTree},
    {"Velmora.SmartProperty`1", smartProperty},
    {"Velmora.ISmartProperty", iSmartProperty},
    {"Velmora.ISmartProperty`1", iSmartPropertyOfT},
    {"Velmora.IExternalUpdateController", externalUpdateController},
    {"Velmora.IExternalUpdateNotifier", externalUpdateNotifier},
    {"Velmora.Data.PropertyData", propertyData},
    {"Velmora.Data.DataService", dataService},
    {"Velmora.Audio.AudioService", audioService},
    {"Velmora.Localization.LocalizationService", localizationService},
    {"Velmora.Localization.Internal.LocalizedTextSetter", localizedTextSetter},
    {"Velmora.Engine.BehaviourHostService", behaviourHost},
    {"Velmora.FilteredLoggerConfigurator.LoggerConfiguratorService", loggerConfigurator},
}};

} // namespace

// Compares whole names, case included, row by row. "Velmora.Localization.LocalizationService"
// gives a span of two names, "Velmora.Audio.AudioService" a span of one.
std::span<const std::string_view> FixedFormerTypeNames(std::string_view currentFullName) {
    for (const auto& [current, former] : rows)
        if (current == currentFullName)
            return former;
    // An empty span is the normal answer for a type that has no row, not an error.
    return {};
}

} // namespace Velmora
