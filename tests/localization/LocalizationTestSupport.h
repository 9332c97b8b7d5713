/*
 * Supplies the localization tests with a sample document, one-time type registration and objects
 * that start a service or the whole framework and undo it in their destructors. Both starters save
 * the current device, register the types before the document is put in place, switch the locale
 * and only then initialize, because the language is chosen during start-up. The device and the
 * framework are process-wide, so two of these objects should not overlap unless they end in
 * reverse order.
 */
#pragma once

#include "core/Core.h"
#include "core/diagnostics/Exceptions.h"
#include "core/reflection/TypeRegistry.h"
#include "core/utility/ThreadUtility.h"
#include "localization/LocalizationService.h"
#include "localization/LocalizationTypes.h"
#include "runtime/platform/Device.h"
#include "runtime/testing/TestHost.h"

#include "tests/support/ConfigDocument.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Testing {

// A "localization" node with English, German, Arabic, Hebrew and Japanese; `extra` is spliced in
// before the closing brace of the node.
inline std::string LocalizationDocument(std::string_view extra = "") {
    // The text stops with the node and the document still open, and "}}" closes both, so `extra`
    // has to begin with a comma. The gaps are used by tests: German has no "tapToPlay", and the
    // English "broken" asks for an argument {1}.
    return std::string(R"({"localization": {
  "defaultLanguage": "English",
  "languages": [
    {"name": "English", "translatedName": "English", "rightToLeft": false, "cultureInfoName": "en-US"},
    {"name": "German", "translatedName": "Deutsch", "rightToLeft": false, "cultureInfoName": "de-DE"},
    {"name": "Arabic", "translatedName": "العربية", "rightToLeft": true, "cultureInfoName": "ar-SA"},
    {"name": "Hebrew", "translatedName": "עברית", "rightToLeft": true, "cultureInfoName": "he-IL"},
    {"name": "Japanese", "translatedName": "日本語", "rightToLeft": false, "cultureInfoName": "ja-JP"},
    {"name": "Klingon", "translatedName": "tlhIngan", "isSupported": false, "cultureInfoName": ""}
  ],
  "languageTranslationsCollection": {
    "english": {"play": "Play", "coins": "{0} coins", "broken": "{1} coins", "tapToPlay": "Tap to play"},
    "german": {"play": "Spielen", "coins": "{0} Münzen"},
    "arabic": {"play": "العب", "coins": "{0} عملات", "tapToPlay": "انقر للعب"},
    "hebrew": {"play": "שחק"},
    "japanese": {"play": "プレイ", "tapToPlay": "タップしてプレイ"}
  })") + std::string(extra) +
           "}}";
}

// The process-wide registry with the core and localization types, filled once.
inline void RegisterLocalizationTestTypes() {
    // A static local is initialized once, so every later call skips the registration.
    static const bool registered = [] {
        Velmora::RegisterCoreTypes(Velmora::TypeRegistry::Global());
        Velmora::Localization::RegisterLocalizationTypes(Velmora::TypeRegistry::Global());
        return true;
    }();
    (void)registered;
}

// Programming errors are thrown while it lives, as a configuration without "diagnostics" has it.
class ThrowingExceptions {
public:
    ThrowingExceptions() {
        Velmora::Exceptions::Initialize(std::shared_ptr<Velmora::SmartProperty<std::string>>());
    }
    // The setting is reached through static calls, so of two overlapping instances the first to go
    // would end it for both.
    ~ThrowingExceptions() { Velmora::Exceptions::Deinitialize(); }
    ThrowingExceptions(const ThrowingExceptions&) = delete;
    ThrowingExceptions& operator=(const ThrowingExceptions&) = delete;
};

// A started localization service over `document`, on a device with `deviceLanguage`; the stored
// language lives in `stored` (absent: nothing stored yet).
class LocalizationWorld {
public:
    // Members are built in declaration order: the old device is saved before the body replaces it,
    // and the comma expression registers the types before the document is handed over.
    explicit LocalizationWorld(const std::string& document, std::string_view deviceLanguage = "en",
                               std::optional<std::string> stored = std::nullopt)
        : previousDevice_(Runtime::CurrentDevice()), config_((RegisterLocalizationTestTypes(), document)) {
        auto device = previousDevice_;
        device.locale = {std::string(deviceLanguage), ""};
        Runtime::SetCurrentDevice(device);
        if (stored)
            property = std::make_shared<Velmora::SmartProperty<std::string>>(*stored);
        // The property is made from the service's initial value only if nothing was stored, and
        // later requests get the same object. The lambda holds `this`, so the world must not be
        // copied.
        service.SetLanguagePropertySource([this](const std::string& initial) {
            if (!property)
                property = std::make_shared<Velmora::SmartProperty<std::string>>(initial);
            return property;
        });
        service.Initialize();
    }
    ~LocalizationWorld() {
        // A test may already have stopped the service itself.
        if (service.IsInitialized())
            service.Deinitialize();
        Runtime::SetCurrentDevice(previousDevice_);
    }
    LocalizationWorld(const LocalizationWorld&) = delete;
    LocalizationWorld& operator=(const LocalizationWorld&) = delete;

    [[nodiscard]] std::string ActiveName() const {
        // The placeholder lets a comparison fail readably where a null language would be
        // dereferenced.
        return service.ActiveLanguage() ? service.ActiveLanguage()->Name() : std::string("<none>");
    }

    // Null until the service asks for it, unless a stored name was given.
    std::shared_ptr<Velmora::SmartProperty<std::string>> property;
    Velmora::Localization::LocalizationService service;

private:
    Runtime::Device previousDevice_;
    ConfigDocument config_;
};

// The framework started over the test languages (LocalizationDocument) on an English device.
class StartedFramework {
public:
    // The extra text closes the localization node itself, adds two sibling nodes and leaves
    // "diagnostics" open, so the two closing braces that LocalizationDocument appends still fit.
    StartedFramework()
        : previousDevice_(Runtime::CurrentDevice()),
          document_((RegisterLocalizationTestTypes(),
                     LocalizationDocument(
                         R"(, "fontsConfiguration": [{"fontName": "Arial", "lineHeightOffset": 0.94873}]},
                            "servicesFacade": {"initializeCoreAutomatically": false},
                            "diagnostics": {"throwExceptions": false)"))) {
        auto device = previousDevice_;
        device.locale = {"en", "US"};
        Runtime::SetCurrentDevice(device);
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        // Clears what an earlier test left in the static Core before it starts again.
        Velmora::Core::Reset();
        Velmora::Core::Initialize([this](bool ok) { started = ok; });
    }
    ~StartedFramework() {
        if (Velmora::Core::IsInitialized())
            Velmora::Core::Deinitialize();
        // Runs even if the start failed, so the next test does not inherit a half-started Core.
        Velmora::Core::Reset();
        Runtime::SetCurrentDevice(previousDevice_);
    }
    StartedFramework(const StartedFramework&) = delete;
    StartedFramework& operator=(const StartedFramework&) = delete;

    // Empty until the callback has run, which tells a start that never answered from one that
    // answered false.
    std::optional<bool> started;

private:
    Runtime::Device previousDevice_;
    ConfigDocument document_;

public:
    // The frames the framework's behaviour host runs in; there before the framework starts.
    Runtime::TestHost host;
};

} // namespace Testing
