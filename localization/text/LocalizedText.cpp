/*
 * Turns a key or raw text, with optional parameters, into a cached string and keeps scene
 * components in step with it. The key, raw-text and parameter setters end in MarkDirty, which
 * raises BecameDirty and, unless a batch edit is open, runs UpdateValue; that fills the cache,
 * clears the dirty flag and raises ValueUpdated. Components listen to ValueUpdated and register as
 * language observers, so a content change and a language change both reach TextUpdated. Outside
 * play no service is used, and a key stands for itself.
 */
#include "localization/text/LocalizedText.h"

#include "core/Core.h"
#include "core/diagnostics/Exceptions.h"
#include "core/engine/Application.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "localization/configuration/LocalizationConfigNodeController.h"

namespace Velmora::Localization {
namespace {

ILocalizationService* Service() {
    return Engine::Application::ApplicationIsPlaying ? Core::Localization() : nullptr;
}

} // namespace

std::string LocalizedEntry::Value() const {
    if (auto* service = Service()) {
        if (!isValueLocalizedStringKey)
            return rawString;
        // The success flag is ignored: after a failed lookup the result is whatever the service
        // left in `value`, which starts empty.
        std::string value;
        (void)service->TryGetString(localizedStringKey, value);
        return value;
    }
    return isValueLocalizedStringKey ? localizedStringKey : rawString;
}

// --- LocalizedText -------------------------------------------------------------------------------

LocalizedText::LocalizedText() = default;
// A lone string is taken as a key, since the mode flag defaults to true; raw text needs the
// overload with `isKey` false.
LocalizedText::LocalizedText(std::string key) : localizedEntry_(std::move(key)) {}
LocalizedText::LocalizedText(std::string text, bool isKey) : localizedEntry_(std::move(text), isKey) {}
// The parameter list is shared with the caller, not copied. Changing it from outside marks nothing
// dirty, so such a change shows only at the next rebuild.
LocalizedText::LocalizedText(std::string key, std::shared_ptr<std::vector<LocalizedEntry>> parameters)
    : localizedEntry_(std::move(key)), localizedTextParams_(std::move(parameters)) {}
LocalizedText::LocalizedText(std::string text, bool isKey,
                             std::shared_ptr<std::vector<LocalizedEntry>> parameters)
    : localizedEntry_(std::move(text), isKey), localizedTextParams_(std::move(parameters)) {}
LocalizedText::LocalizedText(LocalizedEntry entry) : localizedEntry_(std::move(entry)) {}
LocalizedText::LocalizedText(LocalizedEntry entry, std::shared_ptr<std::vector<LocalizedEntry>> parameters)
    : localizedEntry_(std::move(entry)), localizedTextParams_(std::move(parameters)) {}

// Reading a dirty text inside a batch edit rebuilds it at once and raises ValueUpdated there;
// EndBatchEdit then rebuilds again only if something changed after the read.
const std::string& LocalizedText::Value() {
    if (isDirty_)
        UpdateValue();
    return value_;
}

// Key parameters are translated on every call, so a rebuild after a language change picks up their
// new translations too.
std::vector<std::string> LocalizedText::Parameters() const {
    std::vector<std::string> values;
    if (localizedTextParams_)
        for (const auto& parameter : *localizedTextParams_)
            values.push_back(parameter.Value());
    return values;
}

std::vector<LabelText> LocalizedText::labelTextParams() const {
    return localizedTextParams_ ? *localizedTextParams_ : std::vector<LabelText>();
}

void LocalizedText::labelTextParams(const std::vector<LabelText>& parameters) {
    localizedTextParams_ = std::make_shared<std::vector<LocalizedEntry>>(parameters);
}

// The raw text stays stored beside the key; the mode flag alone decides which of the two is used.
void LocalizedText::SetLocalizedStringKey(std::string_view key) {
    localizedEntry_.isValueLocalizedStringKey = true;
    localizedEntry_.localizedStringKey = std::string(key);
    MarkDirty();
}

// A literal nullptr lands here instead of being turned into a string view from a null pointer; it
// is logged and then treated as an empty key.
void LocalizedText::SetLocalizedStringKey(std::nullptr_t) {
    Log::Warning("Setting null reference as a key. Make sure this was intended!");
    SetLocalizedStringKey(std::string_view());
}

void LocalizedText::SetRawString(std::string_view text) {
    localizedEntry_.isValueLocalizedStringKey = false;
    localizedEntry_.rawString = std::string(text);
    MarkDirty();
}

void LocalizedText::SetRawString(std::nullptr_t) {
    Log::Warning("Setting null reference as a text. Make sure this was intended!");
    SetRawString(std::string_view());
}

void LocalizedText::SetParameter(int index, std::string_view value, bool isKey) {
    if (index < 0) {
        Exceptions::Throw(ArgumentException("Index has to be greater than 0", "index"));
        return;
    }
    if (!localizedTextParams_)
        localizedTextParams_ = std::make_shared<std::vector<LocalizedEntry>>();
    auto& parameters = *localizedTextParams_;
    const auto at = static_cast<std::size_t>(index);
    if (at < parameters.size()) {
        // Only the string of the chosen mode is replaced. The list is edited in place, so other
        // holders of the same pointer see the change.
        parameters[at].isValueLocalizedStringKey = isKey;
        (isKey ? parameters[at].localizedStringKey : parameters[at].rawString) = std::string(value);
    } else {
        // With one parameter and index 3, resize(3) adds empty keys at 1 and 2, and the new entry
        // lands at 3. When the index equals the size, the resize changes nothing.
        parameters.resize(at);
        parameters.emplace_back(std::string(value), isKey);
    }
    MarkDirty();
}

// Released before the test, so the end of an inner batch still finds the semaphore locked and
// leaves the rebuild to the outermost end. A batch without changes raises nothing.
void LocalizedText::EndBatchEdit() {
    batchEditingSemaphore_.Release();
    if (isDirty_ && batchEditingSemaphore_.IsUnlocked())
        UpdateValue();
}

void LocalizedText::MarkDirty() {
    // Set before the event, so a BecameDirty listener that calls Value() gets the new text and not
    // the stale cache.
    isDirty_ = true;
    BecameDirty.Raise();
    if (batchEditingSemaphore_.IsUnlocked())
        UpdateValue();
}

void LocalizedText::UpdateValue() {
    const auto& entry = localizedEntry_;
    auto* service = Service();
    const auto unformatted = [&] {
        if (!entry.isValueLocalizedStringKey)
            return entry.rawString;
        return service ? service->GetString(entry.localizedStringKey) : entry.localizedStringKey;
    };
    // Without a service the parameters are left out, and the bare key or raw text becomes the
    // value.
    if (!service) {
        value_ = unformatted();
    } else {
        const auto parameters = Parameters();
        try {
            // An empty list skips formatting, so a raw text containing "{0}" keeps it literally.
            if (parameters.empty()) {
                value_ = unformatted();
            } else if (entry.isValueLocalizedStringKey) {
                value_ = service->GetStringFormat(entry.localizedStringKey, parameters);
            } else {
                value_ = FormatWithValues(entry.rawString, parameters);
            }
        } catch (const FormatException& error) {
            Log::ErrorFormat(
                "Incorrect parameters count ({0}) in LocalizedText using localized string key \"{1}\". "
                "FormatException message: {2}",
                parameters.size(), entry.localizedStringKey, error.what());
            // When formatting fails, the text is still shown, with its placeholders unfilled.
            value_ = unformatted();
        }
    }
    // Cleared before the event: listeners such as TextUpdated call Value(), which would otherwise
    // enter UpdateValue again without end.
    isDirty_ = false;
    ValueUpdated.Raise();
}

// --- components ----------------------------------------------------------------------------------

// A copy keeps its own text with the same content, and starts unregistered.
LocalizedTextComponent::LocalizedTextComponent(const LocalizedTextComponent& other)
    : Component(other), ILanguageChangeObserver(),
      localizedText_(std::make_unique<LocalizedText>(other.localizedText_->Entry())) {}

// The service was given a plain pointer to this component, so a registration that OnDestroy did
// not end has to end here. `registered_` is changed only by the service's callbacks.
LocalizedTextComponent::~LocalizedTextComponent() {
    if (registered_)
        if (auto* service = Service())
            service->UnregisterILanguageChangeObserver(this);
}

void LocalizedTextComponent::Start() {
    Initialize();
    localizedText_->MarkDirty();
    TextUpdated();
}

void LocalizedTextComponent::OnDestroy() {
    Deinitialize();
}

void LocalizedTextComponent::Subscribe() {
    // Dropping the old connection first keeps a repeated Initialize from subscribing twice, and
    // moves the subscription over when `localizedText_` was replaced.
    valueUpdated_.Disconnect();
    valueUpdated_ = localizedText_->ValueUpdated.Add([this] { TextUpdated(); });
}

void LocalizedTextComponent::Initialize() {
    Subscribe();
    if (!registered_)
        if (auto* service = Service())
            service->RegisterILanguageChangeObserver(this);
    LanguageChanged();
}

void LocalizedTextComponent::Deinitialize() {
    if (registered_)
        if (auto* service = Service())
            service->UnregisterILanguageChangeObserver(this);
    valueUpdated_.Disconnect();
}

// Outside a batch edit MarkDirty already reaches TextUpdated through ValueUpdated, so TextUpdated
// runs twice and must bear repeats with the same text. While a batch is open, only the direct call
// updates the component.
void LocalizedTextComponent::LanguageChanged() {
    localizedText_->MarkDirty();
    TextUpdated();
}

// The old key moves into the text only if the current entry yields an empty value, and is then
// cleared so that it moves once. This must precede the base Initialize, which subscribes to the
// text object that is replaced here.
void LocalizedTextSetter::Initialize() {
    if (!localizedStringKey.empty()) {
        if (localizedText_->Entry().Value().empty()) {
            localizedText_ = std::make_unique<LocalizedText>(localizedStringKey);
            localizedStringKey.clear();
        } else {
            Log::ErrorFormat(
                "LocalizedTextSetter contains legacy localization key ({0}), but it cannot be restored to "
                "already filled localizedText ({1}).",
                localizedStringKey, localizedText_->Entry().localizedStringKey);
        }
    }
    LocalizedTextComponent::Initialize();
}

// Asks the core directly instead of through Service(), so it is not tied to the playing state;
// without a service the command does nothing.
void LocalizationCommands::SetActiveLanguage(const LanguageParam& langParam) {
    if (auto* service = Core::Localization())
        service->SetActiveLanguage(std::string_view(langParam.language));
}

void LocaleCommands::SetActiveLanguage(const LanguageParam& langParam) {
    Log::Warning(
        "LocaleCommands is obsolete and will be removed in the future. Use LocalizationCommands instead.");
    LocalizationCommands::SetActiveLanguage(langParam);
}

} // namespace Velmora::Localization
