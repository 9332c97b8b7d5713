#pragma once

#include "core/base/Event.h"
#include "core/facade/ILocalizationService.h"
#include "core/utility/Semaphore.h"
#include "runtime/objects/Component.h"
#include "runtime/ui/UiBehaviour.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Localization {

// One text source: a translation key or a raw text.
struct LocalizedEntry {
    bool isValueLocalizedStringKey = true;
    std::string localizedStringKey;
    std::string rawString;

    LocalizedEntry() = default;
    explicit LocalizedEntry(std::string key) : localizedStringKey(std::move(key)) {}
    LocalizedEntry(std::string text, bool isKey) : isValueLocalizedStringKey(isKey) {
        (isKey ? localizedStringKey : rawString) = std::move(text);
    }

    // The translation (or its fallback text) of a key, else the raw text; the key itself while the
    // framework has no localization service.
    [[nodiscard]] std::string Value() const;
    [[nodiscard]] std::string GetTranslatedString() const { return Value(); }

    // Older names of the mode flag and of the key.
    [[nodiscard]] bool& isLocaleKey() { return isValueLocalizedStringKey; }
    [[nodiscard]] bool isLocaleKey() const { return isValueLocalizedStringKey; }
    [[nodiscard]] std::string& localeKey() { return localizedStringKey; }
    [[nodiscard]] const std::string& localeKey() const { return localizedStringKey; }
};
using LabelText = LocalizedEntry;

// A key or raw text with parameters that are keys or raw texts themselves, translated, formatted
// and cached; listeners hear when it must be rebuilt and when it was. Changes between
// BeginBatchEdit and EndBatchEdit rebuild it once, at the outermost end.
class LocalizedText {
public:
    LocalizedText();
    explicit LocalizedText(std::string key);
    LocalizedText(std::string text, bool isKey);
    LocalizedText(std::string key, std::shared_ptr<std::vector<LocalizedEntry>> parameters);
    LocalizedText(std::string text, bool isKey, std::shared_ptr<std::vector<LocalizedEntry>> parameters);
    explicit LocalizedText(LocalizedEntry entry);
    LocalizedText(LocalizedEntry entry, std::shared_ptr<std::vector<LocalizedEntry>> parameters);

    // Rebuilt first when something changed.
    [[nodiscard]] const std::string& Value();
    // The cached text, as it was last built.
    [[nodiscard]] const std::string& ToString() const { return value_; }
    [[nodiscard]] std::vector<std::string> Parameters() const;
    [[nodiscard]] const LocalizedEntry& Entry() const { return localizedEntry_; }
    [[nodiscard]] bool IsDirty() const { return isDirty_; }

    void SetLocalizedStringKey(std::string_view key);
    void SetLocalizedStringKey(std::nullptr_t);
    void SetLocaleKey(std::string_view key) { SetLocalizedStringKey(key); }
    void SetRawString(std::string_view text);
    void SetRawString(std::nullptr_t);
    // A negative index is an argument error; missing lower parameters become empty keys.
    void SetLocalizedStringParameter(int index, std::string_view key) { SetParameter(index, key, true); }
    void SetLocaleKeyParameter(int index, std::string_view key) { SetLocalizedStringParameter(index, key); }
    void SetRawStringParameter(int index, std::string_view text) { SetParameter(index, text, false); }

    // Older adapters: the entry, and a new list of the parameters (empty when there are none).
    // Both setters only store; the text is rebuilt at the next change.
    [[nodiscard]] const LabelText& labelText() const { return localizedEntry_; }
    void labelText(LabelText entry) { localizedEntry_ = std::move(entry); }
    [[nodiscard]] std::vector<LabelText> labelTextParams() const;
    void labelTextParams(const std::vector<LabelText>& parameters);

    void BeginBatchEdit() { batchEditingSemaphore_.Raise(); }
    void EndBatchEdit();
    void MarkDirty();

    Event<> BecameDirty;
    Event<> ValueUpdated;

private:
    void SetParameter(int index, std::string_view value, bool isKey);
    void UpdateValue();

    LocalizedEntry localizedEntry_;
    std::shared_ptr<std::vector<LocalizedEntry>> localizedTextParams_;
    bool isDirty_ = true;
    Semaphore batchEditingSemaphore_;
    std::string value_;
};
using LabelContent = LocalizedText;

// A scene component that keeps one LocalizedText up to date across language changes.
class LocalizedTextComponent : public Runtime::Component, public ILanguageChangeObserver {
public:
    LocalizedTextComponent() = default;
    LocalizedTextComponent(const LocalizedTextComponent& other);
    ~LocalizedTextComponent() override;

    [[nodiscard]] LocalizedText& Text() { return *localizedText_; }
    [[nodiscard]] bool RegisteredInLocalizationService() const { return registered_; }

    void OnRegisteredToLanguageChanges() override { registered_ = true; }
    void OnUnregisteredFromLanguageChanges() override { registered_ = false; }
    void OnLanguageChanged(const LanguagePtr&) override { LanguageChanged(); }
    void OnLanguageChanged(const std::string&) override { LanguageChanged(); }

protected:
    void Start() override;
    void OnDestroy() override;
    virtual void Initialize();
    virtual void Deinitialize();
    virtual void TextUpdated() = 0;

    std::unique_ptr<LocalizedText> localizedText_ = std::make_unique<LocalizedText>();

private:
    void LanguageChanged();
    void Subscribe();

    bool registered_ = false;
    Connection valueUpdated_;
};

// Hands the text to `textChanged` whenever it is rebuilt.
class LocalizedTextSetter : public Runtime::Cloneable<LocalizedTextSetter, LocalizedTextComponent> {
public:
    Runtime::UI::UiEvent<const std::string&> textChanged; // a copy starts without handlers
    std::string localizedStringKey;                       // from an older layout: restored into the text once

protected:
    void Initialize() override;
    void TextUpdated() override { textChanged.Raise(localizedText_->Value()); }
};
using LocaleTextSetter = LocalizedTextSetter;

// An event parameter naming a language.
class LanguageParam : public Runtime::Cloneable<LanguageParam> {
public:
    std::string language;
};

struct LocalizationCommands {
    static void SetActiveLanguage(const LanguageParam& langParam);
};
struct LocaleCommands {
    static void SetActiveLanguage(const LanguageParam& langParam);
};

} // namespace Velmora::Localization
