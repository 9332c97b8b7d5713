/*
 * Picks a language at start-up, switches it on request and checks whether a font can draw a
 * language's texts. Start-up loads the configuration into the controller, obtains the property
 * that holds the choice, replaces an unknown choice with a fallback, then goes through the same
 * SetActiveLanguage as a later switch. That method updates the active language and the property
 * before it tells the observers and finally the event's subscribers. The font check reads the
 * controller's texts for a language and remembers its verdict for that font.
 */
#include "localization/LocalizationService.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/Exceptions.h"
#include "core/engine/Application.h"
#include "core/facade/IDataService.h"
#include "core/logging/Log.h"
#include "core/utility/TextUtility.h"
#include "localization/SystemLanguages.h"
#include "localization/label/LocalizedLabelController.h"
#include "runtime/base/Utf8.h"
#include "runtime/locale/CaseMapping.h"
#include "runtime/platform/Device.h"
#include "runtime/text/BidiText.h"

#include <algorithm>

namespace Velmora::Localization {
namespace {

// Exact, case-sensitive match; language names are compared as they are spelled in the
// configuration.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// --- start and stop ------------------------------------------------------------------------------

// The reordering component needs no tables of its own (FriBidi carries the Unicode data), so the
// step that loaded them has nothing to do.
void LocalizationService::OnInitialize(std::function<void(bool)> callback) {
    // The callback runs before this method returns, and both exits report true: a missing or
    // unusable configuration does not fail the start.
    const auto config = Config::ConfigTools::LoadConfig();
    controller_.Load(config, false);
    const auto& node = controller_.ConfigNode();
    // This exit leaves both the active language and its property null, so code that uses either
    // has to allow for that.
    if (!node || node->languages.empty()) {
        callback(true);
        return;
    }

    // Only a candidate. It is not checked against the configured languages here, because the
    // property may hold another value; the check further down covers both cases.
    const std::string initial =
        node->forceDefaultLanguage ? node->defaultLanguage
                                   : std::string(ToString(SystemLanguageOf(Runtime::CurrentDevice().locale)));
    Log::InfoFormat("Resolved initial language identifier: '{0}'.", initial);

    // Without a "localization" node of the document or any usable language in it the code
    // defaults or nothing would be stored as the choice: the player's stored language is then left
    // alone and the choice lives in memory only.
    const bool languagesConfigured = config && config->GetPropertyTree(LocalizationConfigNode::ConfigKey) &&
                                     !controller_.GetAllLanguages().empty();
    // A null property at the end of this chain means that nothing may be stored, or that the
    // source or the data service gave none.
    if (!languagesConfigured) {
        Log::Warning("No usable language is configured; the stored language choice is left as it is.");
    } else if (propertySource_) {
        // An injected source takes precedence over the data service, and dataContainerKey_ then
        // stays as it was.
        activeLanguageProperty_ = propertySource_(initial);
    } else if (auto* data = Core::Data()) {
        dataContainerKey_ = data->DefaultLocalContainerKey();
        activeLanguageProperty_ =
            data->GetProperty<std::string>(LanguagePropertyKey, initial, dataContainerKey_);
    }
    // Guarantees a property from here on, so the code below can dereference it without further
    // tests. This one lives in memory only.
    if (!activeLanguageProperty_)
        activeLanguageProperty_ = std::make_shared<SmartProperty<std::string>>(initial);
    Log::InfoFormat("Language identifier after save: '{0}'.", activeLanguageProperty_->Value());

    // The property may name a language that is not configured, such as a device language without
    // translations or an earlier choice since removed. The order of fallback is the configured
    // default, the first English, the first language in the list, then an empty name.
    if (!controller_.GetLanguage(activeLanguageProperty_->Value())) {
        std::string fallback = node->defaultLanguage;
        if (!controller_.GetLanguage(fallback)) {
            const auto& cached = controller_.GetAllLanguages();
            // A substring match on the converted name, so a regional variant also qualifies; with
            // several, the first in list order wins.
            const auto english = std::find_if(cached.begin(), cached.end(), [](const LanguagePtr& language) {
                return ConvertLanguageToConfigString(language->Name()).find("english") != std::string::npos;
            });
            fallback = english != cached.end() ? (*english)->Name()
                       : cached.empty()        ? std::string()
                                               : cached.front()->Name();
        }
        // Written through the property, so the unusable value is replaced there and not merely
        // ignored for this run.
        activeLanguageProperty_->Value(fallback);
        Log::InfoFormat("Language identifier after fallback: '{0}'.", fallback);
    }

    const std::string identifier = activeLanguageProperty_->Value();
    Log::InfoFormat("Starting localization with language identifier '{0}'.", identifier);
    // With no usable language at all the service still starts; lookups answer as without one.
    if (const auto language = identifier.empty() ? nullptr : controller_.GetLanguage(identifier))
        SetActiveLanguage(language);
    else
        Log::Error(LanguageNotDefinedMessage);
    callback(true);
}

// Works from a copy because UnregisterILanguageChangeObserver takes the same non-recursive mutex
// and erases from the set; walking the set itself under the lock would deadlock.
void LocalizationService::OnDeinitialize(std::function<void()> callback) {
    std::vector<ILanguageChangeObserver*> observers;
    {
        const std::lock_guard lock(observersLock_);
        observers.assign(languageChangeObservers_.begin(), languageChangeObservers_.end());
    }
    for (auto* observer : observers)
        UnregisterILanguageChangeObserver(observer);
    if (callback)
        callback();
}

// --- languages -----------------------------------------------------------------------------------

void LocalizationService::SetActiveLanguage(SystemLanguage language) {
    // The overloads narrow down to one: enum to name, name to language object, and the last one
    // does the work. An unknown name arrives there as null and is reported as an
    // ArgumentException.
    SetActiveLanguage(ToString(language));
}

void LocalizationService::SetActiveLanguage(std::string_view languageName) {
    SetActiveLanguage(GetLanguage(languageName));
}

void LocalizationService::SetActiveLanguage(const LanguagePtr& language) {
    if (!language) {
        Exceptions::Throw(ArgumentException(LanguageNotDefinedMessage, "language"));
        return;
    }
    // Choosing the current language again ends here: no write to the property and no
    // notifications.
    if (language == activeLanguage_)
        return;
    // The object itself must be in the controller's list; a separately built language with the
    // same name is refused. A refusal is logged and leaves the active language unchanged.
    const auto& cached = controller_.GetAllLanguages();
    if (std::find(cached.begin(), cached.end(), language) == cached.end() ||
        !controller_.IsConfigured(language->Name())) {
        Log::ErrorFormat("Attempting to set language '{0}' but it is not defined in Config",
                         language->Name());
        return;
    }
    // Set before anything is told, so a callback that asks the service for a string already gets
    // the new language.
    activeLanguage_ = language;
    if (activeLanguageProperty_)
        activeLanguageProperty_->Value(language->Name());

    std::vector<ILanguageChangeObserver*> observers;
    {
        const std::lock_guard lock(observersLock_);
        observers.assign(languageChangeObservers_.begin(), languageChangeObservers_.end());
    }
    // The lock is held for the membership test only and released before the call, since a callback
    // that registers or unregisters takes it again.
    for (auto* observer : observers) {
        {
            const std::lock_guard lock(observersLock_);
            if (!languageChangeObservers_.contains(observer))
                continue; // unregistered by an earlier observer's callback
        }
        observer->OnLanguageChanged(activeLanguage_);
    }
    // Subscribers of the event hear of the change after the observers.
    languageChanged_.Raise(GetLanguage(activeLanguage_->Name()));
}

std::vector<std::string> LocalizationService::GetAllLanguageNames() {
    std::vector<std::string> names;
    for (const auto& language : controller_.GetAllLanguages())
        names.push_back(language->Name());
    return names;
}

std::vector<std::string> LocalizationService::GetAllStrings() {
    return activeLanguage_ ? controller_.GetAllStrings(GetLanguage(activeLanguage_->Name()))
                           : std::vector<std::string>{};
}

// The set keeps one entry for an observer registered twice, but its callback runs on each call. It
// runs after the lock is released, so it may call back into the registration methods.
void LocalizationService::RegisterILanguageChangeObserver(ILanguageChangeObserver* observer) {
    if (!observer)
        return;
    {
        const std::lock_guard lock(observersLock_);
        languageChangeObservers_.insert(observer);
    }
    observer->OnRegisteredToLanguageChanges();
}

// Erasing comes first, so the observer is already out of the set when its callback runs. The
// callback also runs for an observer that was not registered.
void LocalizationService::UnregisterILanguageChangeObserver(ILanguageChangeObserver* observer) {
    if (!observer)
        return;
    {
        const std::lock_guard lock(observersLock_);
        languageChangeObservers_.erase(observer);
    }
    observer->OnUnregisteredFromLanguageChanges();
}

// --- right-to-left text --------------------------------------------------------------------------

std::string LocalizationService::ApplyBiDi(std::string_view text) {
    return PrepareRightToLeft(text);
}

// --- fonts ---------------------------------------------------------------------------------------

bool LocalizationService::FontSupportsLanguage(const Font& font, const LanguagePtr& language) {
    if (!language) {
        Exceptions::Throw(ArgumentException("Language cannot be null", "language"));
        return false;
    }
    if (!font) {
        Exceptions::Throw(ArgumentException("Font to validate cannot be null", "font"));
        return false;
    }
    // The configuration's exclusion list is asked before the cache and overrides any scan result.
    if (const auto& node = controller_.ConfigNode())
        if (const auto* configuration = node->FindFontConfiguration(font);
            configuration && Contains(configuration->unsupportedLanguages, language->Name()))
            return false;
    auto& validation = fontSupport_[font];
    // A language that is checked but not in the supported list failed earlier; it is answered
    // false without scanning again.
    if (Contains(validation.checkedLanguages, language->Name()))
        return Contains(validation.supportedLanguage, language->Name());
    // Noted before the scan so that the early return below leaves a remembered failure. The
    // verdict is not recomputed later for this font.
    validation.checkedLanguages.push_back(language->Name());
    for (const auto& text : controller_.GetAllStrings(language))
        if (!ScanTextForFont(font, text))
            return false;
    // Reached when no text failed, which includes a language without any texts.
    validation.supportedLanguage.push_back(language->Name());
    return true;
}

// Placeholders ("{0}") are not shown, so their characters are not tested; "{{" and "}}" are one
// shown brace each.
bool LocalizationService::ScanTextForFont(const Font& font, const std::string& text) {
    // Decoded to code points first, so that the brace rules can look one character ahead. A byte
    // that does not decode counts as one U+FFFD and is tested like any shown character.
    std::u32string characters;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = Runtime::DecodeUtf8At(text, at);
        characters.push_back(decoded ? decoded->first : U'\uFFFD');
        at += decoded ? decoded->second : 1;
    }
    const auto warnBrackets = [&] {
        Log::WarningFormat("Incorrect curly brackets sequence in phrase '{0}'", text);
    };
    const auto test = [&](char32_t c) {
        if (Utility::FontUtility::FontHasCharacter(font, c))
            return true;
        std::string shown;
        Runtime::AppendUtf8(shown, c);
        Log::WarningFormat("Unsupported character '{0}' ({1}) in text \"{2}\"", shown,
                           static_cast<std::int32_t>(c), text);
        return false;
    };
    bool inside = false;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        // Zero past the end matches no brace, so a final brace is treated as a single one.
        const char32_t n = i + 1 < characters.size() ? characters[i + 1] : 0;
        // For "{{0}} {1}" the characters tested are {, 0, }, and the space: each doubled brace is
        // tested once and its twin skipped, and the 1 lies inside a placeholder. Misplaced braces
        // are only logged; the result is false solely for a character the font lacks.
        if (c == U'}' && n == U'}') {
            // Inside a placeholder the pair is not skipped: in "{0}}" the first closing brace
            // warns and the second ends the placeholder.
            if (inside) {
                warnBrackets();
            } else {
                if (!test(c))
                    return false;
                ++i;
            }
        } else if (c == U'}') {
            if (!inside)
                warnBrackets();
            inside = false;
        } else if (c == U'{') {
            if (inside)
                warnBrackets();
            else if (n == U'{') {
                if (!test(c))
                    return false;
                ++i;
            } else
                inside = true;
        } else if (!inside && !test(c)) {
            return false;
        }
    }
    return true;
}

// The default font is returned without a check of its own, also while no language is active. A
// null font with an active language raises the ArgumentException of FontSupportsLanguage.
Font LocalizationService::ValidateFontForCurrentLanguage(const Font& font) {
    return activeLanguage_ && FontSupportsLanguage(font, activeLanguage_)
               ? font
               : Utility::FontUtility::DefaultFont();
}

} // namespace Velmora::Localization
