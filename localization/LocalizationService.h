/*
 * Declares the localization service as a thin front over its configuration controller. Lookups by
 * key are forwarded with one of three languages: the active one, one found by name, or one passed
 * in. The service itself holds what the controller does not: the active language, the property
 * that stores the choice, the observers and the remembered font verdicts. Initialization fills the
 * controller and the property, so lookups depend on it having run.
 */
#pragma once

#include "core/facade/ILocalizationService.h"
#include "core/services/AsyncCoreService.h"
#include "core/values/SmartProperty.h"
#include "localization/configuration/LocalizationConfigNodeController.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Velmora::Localization {

// The framework's localization service: picks the language at start-up (stored choice, device
// language, configured default, any English), stores the choice as "localeLang" in the data
// service's default local container, answers translations, tells observers and subscribers about
// changes, prepares right-to-left text and checks fonts against a language's translations.
//
// `observersLock_` guards the observer set only. Observers are called from a copy taken under the
// lock and checked again just before each call, so an observer may register or unregister (itself
// or another) from its callback. Everything else runs on the main thread.
class LocalizationService final : public AsyncCoreService, public ILocalizationService {
public:
    // Stored choices are found by this key; a different value would leave existing ones unread.
    static constexpr const char* LanguagePropertyKey = "localeLang";
    // Used both for the exception on a null language and for the log entry when start-up finds no
    // language.
    static constexpr const char* LanguageNotDefinedMessage =
        "Language to set is null, or the used language identifier is incorrect and the language is not "
        "defined in Config";

    // Where the chosen language is kept: the data service's property by default.
    using LanguagePropertySource =
        std::function<std::shared_ptr<SmartProperty<std::string>>(const std::string& initialLanguage)>;
    // Has to be called before initialization, the one place that reads the source. The source
    // receives the initial language name; if it returns null, the choice is kept in memory.
    void SetLanguagePropertySource(LanguagePropertySource source) { propertySource_ = std::move(source); }

    [[nodiscard]] const std::shared_ptr<LocalizationConfigNode>& ConfigNode() const {
        return controller_.ConfigNode();
    }
    // Null until initialization has found a configuration with languages. Initialization assigns
    // the pointer, so fetch it afterwards.
    [[nodiscard]] const std::shared_ptr<SmartProperty<std::string>>& ActiveLanguageProperty() const {
        return activeLanguageProperty_;
    }
    // Filled only when the property comes from the data service; empty with an injected source or
    // without usable languages.
    [[nodiscard]] const std::string& DataContainerKey() const { return dataContainerKey_; }

    // Null before the first successful SetActiveLanguage, and for the whole run if no language is
    // usable.
    [[nodiscard]] LanguagePtr ActiveLanguage() const override { return activeLanguage_; }
    [[nodiscard]] LanguagePtr GetLanguage(std::string_view languageName) override {
        return controller_.GetLanguage(languageName);
    }
    // The active language is passed on even when it is null; the controller decides the answer for
    // that case.
    [[nodiscard]] std::string GetString(std::string_view key) override {
        return controller_.GetString(key, activeLanguage_);
    }
    // An unknown name becomes a null language for the controller; it does not fall back to the
    // active language here.
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view languageName) override {
        return controller_.GetString(key, GetLanguage(languageName));
    }
    [[nodiscard]] std::string GetString(std::string_view key, const LanguagePtr& language) override {
        return controller_.GetString(key, language);
    }
    [[nodiscard]] std::string GetStringFormat(std::string_view key,
                                              std::span<const std::string> values) override {
        return controller_.GetStringFormat(key, activeLanguage_, values);
    }
    bool TryGetString(std::string_view key, std::string& value) override {
        return controller_.TryGetString(key, activeLanguage_, value);
    }
    bool TryGetString(std::string_view key, std::string_view languageName, std::string& value) override {
        return controller_.TryGetString(key, GetLanguage(languageName), value);
    }
    bool TryGetString(std::string_view key, const LanguagePtr& language, std::string& value) override {
        return controller_.TryGetString(key, language, value);
    }
    bool TryGetStringFormat(std::string_view key, std::string& value,
                            std::span<const std::string> values) override {
        return controller_.TryGetStringFormat(key, activeLanguage_, value, values);
    }
    [[nodiscard]] std::string ApplyBiDi(std::string_view text) override;
    // The language is ignored: the text is prepared the same way whichever is passed.
    [[nodiscard]] std::string ApplyBiDi(std::string_view text, const LanguagePtr&) override {
        return ApplyBiDi(text);
    }
    void SetActiveLanguage(SystemLanguage language) override;
    void SetActiveLanguage(std::string_view languageName) override;
    void SetActiveLanguage(const LanguagePtr& language) override;
    [[nodiscard]] std::vector<std::string> GetAllLanguageNames() override;
    // A reference to the controller's own list. SetActiveLanguage accepts only objects from this
    // list, so take languages from here or from GetLanguage.
    [[nodiscard]] const std::vector<LanguagePtr>& GetAllLanguages() override {
        return controller_.GetAllLanguages();
    }
    // Despite the name, this gives the same texts as GetAllStrings, not a list of locales.
    [[nodiscard]] std::vector<std::string> GetAllLocales(std::string_view languageName) override {
        return controller_.GetAllStrings(GetLanguage(languageName));
    }
    [[nodiscard]] std::vector<std::string> GetAllLocales() override { return GetAllStrings(); }
    [[nodiscard]] std::vector<std::string> GetAllStrings(const LanguagePtr& language) override {
        return controller_.GetAllStrings(language);
    }
    [[nodiscard]] std::vector<std::string> GetAllStrings() override;
    // An unknown name turns into a null language, which FontSupportsLanguage reports as an
    // ArgumentException instead of answering false.
    [[nodiscard]] bool ValidateFont(const Font& font, std::string_view languageName) override {
        return FontSupportsLanguage(font, GetLanguage(languageName));
    }
    // The first question for a font and language may scan all of that language's texts; later ones
    // are answered from fontSupport_.
    [[nodiscard]] bool FontSupportsLanguage(const Font& font, const LanguagePtr& language) override;
    [[nodiscard]] Font ValidateFontForCurrentLanguage(const Font& font) override;
    // The pointer is stored without ownership, so an observer must unregister before it is
    // destroyed. Null is ignored.
    void RegisterILanguageChangeObserver(ILanguageChangeObserver* observer) override;
    void UnregisterILanguageChangeObserver(ILanguageChangeObserver* observer) override;
    [[nodiscard]] Event<const LanguagePtr&>& LanguageChanged() override { return languageChanged_; }

protected:
    void OnInitialize(std::function<void(bool)> callback) override;
    void OnDeinitialize(std::function<void()> callback) override;

private:
    // The two lists together give three states: in neither, not yet scanned; in checkedLanguages
    // only, failed; in both, supported.
    struct FontValidationData {
        std::vector<std::string> supportedLanguage;
        std::vector<std::string> checkedLanguages;
    };
    [[nodiscard]] static bool ScanTextForFont(const Font& font, const std::string& text);

    LocalizationConfigNodeController controller_;
    LanguagePropertySource propertySource_;
    std::shared_ptr<SmartProperty<std::string>> activeLanguageProperty_;
    std::string dataContainerKey_;
    LanguagePtr activeLanguage_;
    // Weak keys keep the cache from holding a font alive. Ordering by owner and not by address
    // stays valid after a font is freed, and a new font at the same address does not inherit its
    // verdict.
    std::map<std::weak_ptr<const Runtime::FontFace>, FontValidationData, std::owner_less<>> fontSupport_;
    // Not recursive, so it must be released before an observer is called.
    std::mutex observersLock_;
    // Ordered by pointer value: an observer is kept once, and the order of notification is not the
    // order of registration.
    std::set<ILanguageChangeObserver*> languageChangeObservers_;
    Event<const LanguagePtr&> languageChanged_;
};

} // namespace Velmora::Localization
