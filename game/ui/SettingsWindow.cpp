/*
 * Drives the settings window and the language list that opens from it. A press changes the saved
 * data, the social login or the active language, and UpdateButtonState then redraws the switches,
 * quality frames and login buttons from the current state, so the window keeps no copy that could
 * go stale. Language hides the settings and shows the list; the list's own Hide shows the settings
 * again, whether a language was chosen or not. The helpers at the top turn a missing controller,
 * game or save into null.
 */
#include "game/ui/SettingsWindow.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/facade/IDataService.h"
#include "core/facade/ILocalizationService.h"
#include "core/logging/Log.h"
#include "core/metadata/IApplicationMetadataService.h"
#include "game/GameController.h"
#include "game/iap/IAPController.h"
#include "game/records/SaveData.h"
#include "game/ui/Elements.h"
#include "game/ui/Modals.h"
#include "game/ui/UIController.h"
#include "game/ui/UiBuild.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "localization/LocalizationService.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/platform/UrlOpener.h"
#include "runtime/text/FontFace.h"
#include "runtime/text/FontLocator.h"
#include "runtime/text/FontTextMetrics.h"
#include "runtime/base/Utf8.h"
#include "runtime/ui/Text.h"

#include <array>
#include <map>
#include <memory>

namespace Game::UI {

using Wrappers::QvSdkWrapper;

namespace {

GameController* GameOf(const UIController* ui) { return ui != nullptr ? ui->cachedGameController : nullptr; }

// Null when the controller, its game or the game's save is missing, so callers need one test for
// all three.
SaveData* SaveOf(const UIController* ui) {
    auto* game = GameOf(ui);
    return game != nullptr ? game->saveData.get() : nullptr;
}

void SaveRecord(const UIController* ui) {
    if (auto* game = GameOf(ui))
        game->SaveData();
}

void SetActive(Runtime::GameObject* object, bool active) {
    if (object != nullptr)
        object->SetActive(active);
}

// `what` serves only the log messages. An empty address stops here with a warning and never
// reaches the opener, which lets callers pass an empty string when they have none.
void OpenAddress(const std::string& what, const std::string& address) {
    if (address.empty()) {
        Velmora::Log::Warning("There is no " + what + " address to open.");
        return;
    }
    if (const auto opened = Runtime::UrlOpener::Current().Open(address); !opened)
        Velmora::Log::Warning("The " + what + " address was not opened: " + opened.message);
}

Velmora::Metadata::IApplicationMetadataService* Metadata() {
    return Velmora::Core::GetService<Velmora::Metadata::IApplicationMetadataService>();
}

} // namespace

// --- settings ------------------------------------------------------------------------------------

void SettingsWindow::Show() {
    UIWindow::Show();
    // UpdateButtonState does not touch this button, so a refresh while the window is open leaves
    // it hidden.
    SetActive(restoreButton, false);
    UpdateButtonState();
    if (auto* game = GameOf(cachedUiController); game != nullptr && game->qvSdkWrapper)
        game->qvSdkWrapper->BlockBanners();
}

// Only a showing's own block is lifted: a hidden window's Hide leaves others' blocks alone.
void SettingsWindow::Hide() {
    // Read before the base class hides the window, because the test below needs the state from
    // before that call.
    const bool wasVisible = isVisible;
    UIWindow::Hide();
    if (auto* game = GameOf(cachedUiController); wasVisible && game != nullptr && game->qvSdkWrapper)
        game->qvSdkWrapper->UnBlockBanners();
}

void SettingsWindow::UpdateButtonState() {
    const SaveData* save = SaveOf(cachedUiController);
    ShowSwitchStates(save);
    // Without a save, -1 matches no index and all the frames are drawn as not chosen.
    const int quality = save != nullptr ? static_cast<int>(save->qualitySetting) : -1;
    for (std::size_t i = 0; i < qualityButtonsFrames.size(); ++i)
        if (auto* frame = qualityButtonsFrames[i]) {
            // The index is compared with the enum's numeric value, so the order of the frames must
            // follow the values of QualitySetting.
            const bool chosen = static_cast<int>(i) == quality;
            frame->sprite = chosen ? enabledQuality : disabledQuality;
            frame->colour = chosen ? kQualityOn : kQualityOff;
        }
    const bool loggedIn = QvSdkWrapper::IsFBLoggedIn();
    // All four conditions must hold. A save with fbLoginVariant 0 keeps the button hidden even for
    // a player who is logged out and not in review mode.
    SetActive(fbButton, !QvSdkWrapper::isReviewMode && !loggedIn && save != nullptr && save->fbLoginVariant > 0);
    // Shown until wasFbBribe is set, and also when there is no save to ask.
    SetActive(fbLogoutButtonBribeImage, save == nullptr || !save->wasFbBribe);
    SetActive(fbLogoutButton, loggedIn);
}

void SettingsWindow::Sound() {
    ToggleSound();
    UpdateButtonState();
}

void SettingsWindow::Music() {
    ToggleMusic();
    UpdateButtonState();
}

void SettingsWindow::Vibrations() {
    // The save is passed along and may be null. SaveRecord comes after the toggle so that the
    // record contains the new value.
    ToggleVibrations(SaveOf(cachedUiController));
    SaveRecord(cachedUiController);
    UpdateButtonState();
}

void SettingsWindow::SetQuality(int quality) {
    // Rejecting numbers outside Low to High first means that the cast below yields only values
    // within the enum's range.
    if (quality < static_cast<int>(QualitySetting::Low) || quality > static_cast<int>(QualitySetting::High)) {
        Velmora::Log::Warning("There is no quality setting " + std::to_string(quality) + "; nothing changes.");
        return;
    }
    if (auto* game = GameOf(cachedUiController); game != nullptr && game->saveData)
        game->SetQuality(static_cast<QualitySetting>(quality), true);
    UpdateButtonState();
}

void SettingsWindow::Language() {
    Hide();
    if (cachedUiController != nullptr && cachedUiController->languageSelectionWindow != nullptr)
        cachedUiController->languageSelectionWindow->Show();
}

void SettingsWindow::RateUs() {
    QvSdkWrapper::DisplayAppReviewPage();
    // The flag is set as soon as the call returns; no result of the review page is consulted.
    if (auto* save = SaveOf(cachedUiController)) {
        save->wasRateUs = true;
        SaveRecord(cachedUiController);
    }
}

void SettingsWindow::PrivacyPolicy() {
    const auto* metadata = Metadata();
    // A missing metadata service becomes an empty address, which OpenAddress reports as a warning.
    OpenAddress("privacy policy", metadata != nullptr ? metadata->GetPrivacyPolicyUrl() : std::string());
}

void SettingsWindow::TermsOfUse() {
    const auto* metadata = Metadata();
    OpenAddress("terms of use", metadata != nullptr ? metadata->GetTermsOfServiceUrl() : std::string());
}

// Each lookup depends on the one before. No configuration, no "game" node, no property or an empty
// value all lead to the default, so the result is never empty.
std::string SettingsWindow::SupportPageUrl() {
    const auto config = Velmora::Config::ConfigTools::LoadConfig();
    const auto node = config ? config->GetPropertyTree("game") : nullptr;
    const auto cell = node ? node->GetProperty("supportPageUrl") : nullptr;
    return cell && !cell->Value().empty() ? cell->Value() : std::string(kDefaultSupportPageUrl);
}

void SettingsWindow::OpenSupportPage() { OpenAddress("support page", SupportPageUrl()); }

void SettingsWindow::RestorePurchases() {
    auto* game = GameOf(cachedUiController);
    if (game == nullptr || game->iapController == nullptr) {
        Velmora::Log::Warning("There is no purchase controller; nothing is restored.");
        return;
    }
    game->iapController->RestorePurchases();
}

// With wasFbBribe set, the login starts directly and this window stays open for the answer.
// Otherwise the login modal takes over and the settings hide; if there is no modal, the settings
// stay as they are.
void SettingsWindow::FbLogin() {
    const SaveData* save = SaveOf(cachedUiController);
    if (save != nullptr && save->wasFbBribe) {
        // The answer can arrive after this window is gone, so the callback holds a reference that
        // it tests instead of a bare `this`.
        Runtime::Ref<SettingsWindow> self(this);
        QvSdkWrapper::FBLogin([self](bool success) {
            if (auto* window = self.Get())
                window->FBLoginResultCallback(success);
        });
        return;
    }
    auto* modal = cachedUiController != nullptr ? cachedUiController->fbLoginModal : nullptr;
    if (modal == nullptr)
        return;
    modal->SetWindowData(save != nullptr ? save->fbLoginVariant : 0, "settings", false);
    modal->TryShow();
    Hide();
}

// The result is not needed, because UpdateButtonState asks IsFBLoggedIn itself; success and
// failure take the same path.
void SettingsWindow::FBLoginResultCallback(bool) { UpdateButtonState(); }

void SettingsWindow::FbLogOut() {
    Runtime::Ref<SettingsWindow> self(this);
    QvSdkWrapper::FBLogOut([self] {
        if (auto* window = self.Get())
            window->UpdateButtonState();
    });
}

// --- language names ------------------------------------------------------------------------------

Velmora::Utility::FontUtility::Font FontForText(const std::string& text) {
    using Font = Velmora::Utility::FontUtility::Font;
    // The faces are loaded once, on the first call, and kept for the run. A file that is not found
    // leaves its slot null, and the order of the files is the order of preference below.
    static const std::array<Font, 4> faces = [] {
        std::array<Font, 4> loaded;
        const std::array<std::string_view, 4> files = {Runtime::kArabicFontFile, Runtime::kHebrewFontFile,
                                                       Runtime::kDefaultFontFile, Runtime::kJapaneseFontFile};
        for (std::size_t i = 0; i < files.size(); ++i)
            if (const auto file = Runtime::FindFontFile(files[i]))
                loaded[i] = Runtime::FontFace::Load(*file);
        return loaded;
    }();
    // Decoded first so that whole characters are looked up, not the single bytes of a UTF-8
    // sequence.
    const std::u32string characters = Runtime::DecodeUtf8(text);
    for (const Font& face : faces) {
        if (!face)
            continue;
        // One missing character rules the face out. Spaces are not looked up, so a face without a
        // space glyph still qualifies, and an empty text gets the first face that was loaded.
        bool all = true;
        for (const char32_t c : characters)
            if (c != U' ' && !Velmora::Utility::FontUtility::FontHasCharacter(face, c)) {
                all = false;
                break;
            }
        if (all)
            return face;
    }
    return nullptr;
}

namespace {

// The element draws with the face (the renderer's id for it) and is measured with it.
void UseFace(Runtime::UI::Text& text, const Velmora::Utility::FontUtility::Font& face) {
    // The text keeps a bare pointer to its metrics, so entries are never erased. Holding them
    // through unique_ptr keeps each address fixed while the map grows, and texts with the same
    // face share one entry.
    static std::map<const Runtime::FontFace*, std::unique_ptr<const Runtime::FontTextMetrics>> metrics;
    if (!face)
        return;
    auto& measured = metrics[face.get()];
    if (!measured)
        measured = std::make_unique<const Runtime::FontTextMetrics>(face);
    text.metrics = measured.get();
    const auto& ids = Velmora::Localization::Label::FontIds();
    text.font = ids ? ids(face) : 0;
}

} // namespace

// --- language list -------------------------------------------------------------------------------

void LocaleButton::SetLanguage(int id, const Runtime::UI::Sprite& backgroundSprite, std::function<void()> chosen) {
    CacheHandlers();
    SetBackground(backgroundSprite);
    auto* service = Velmora::Core::Localization();
    // The conditional yields a temporary list, which the const reference keeps alive until the
    // method ends.
    const auto& languages = service != nullptr ? service->GetAllLanguages()
                                               : std::vector<Velmora::Localization::LanguagePtr>{};
    onChosen = std::move(chosen);
    // A bad id leaves `language` as it was. On a new button that is empty, and ChooseLanguage
    // ignores a press then.
    if (id < 0 || id >= static_cast<int>(languages.size()) || !languages[static_cast<std::size_t>(id)]) {
        Velmora::Log::Warning("There is no language " + std::to_string(id) + " to show on a button.");
        return;
    }
    const auto& shown = *languages[static_cast<std::size_t>(id)];
    language = shown.Name();
    const std::string& translated = shown.TranslatedName();
    const auto face = FontForText(translated);
    // Exactly one of the two texts is active: the plain one for "Arabic", the label for other
    // names. Both are switched each time, so a button can be given another language.
    const bool arabic = language == "Arabic";
    if (languageName != nullptr) {
        languageName->gameObject().SetActive(!arabic);
        if (face)
            languageName->font(face);
        languageName->SetTextDirectly(translated);
    }
    if (languageNameArabic != nullptr) {
        languageNameArabic->gameObject().SetActive(arabic);
        if (arabic) {
            UseFace(*languageNameArabic, face);
            // The service cannot be null here: without one the list is empty, and the id check has
            // already returned.
            languageNameArabic->text = service->ApplyBiDi(translated);
        }
    }
}

void LocaleButton::SetBackground(const Runtime::UI::Sprite& backgroundSprite) {
    if (backgroundImage == nullptr)
        backgroundImage = gameObject().GetComponent<Runtime::UI::Image>();
    if (backgroundImage == nullptr)
        return;
    backgroundImage->sprite = backgroundSprite;
    // The colour follows the sprite's name, so this string must stay equal to the name in
    // LanguageSelectionWindow::activeSprite or the active row loses its highlight.
    backgroundImage->colour = backgroundSprite.name == "language_active" ? LanguageSelectionWindow::kActiveColour
                                                                          : LanguageSelectionWindow::kInactiveColour;
}

// The order matters: the language becomes active, then its property is saved, so the new choice is
// what gets stored. The callback comes last because it closes the list.
void LocaleButton::ChooseLanguage() {
    if (language.empty())
        return;
    if (auto* service = Velmora::Core::Localization())
        service->SetActiveLanguage(std::string_view(language));
    if (auto* data = Velmora::Core::Data())
        data->SaveProperty(Velmora::Localization::LocalizationService::LanguagePropertyKey);
    if (onChosen)
        onChosen();
}

// Returns a reference to one of the window's own sprites. Without a service or an active language,
// the inactive one is used for all names.
const Runtime::UI::Sprite& LanguageSelectionWindow::BackgroundFor(const std::string& name) const {
    auto* service = Velmora::Core::Localization();
    const auto active = service != nullptr ? service->ActiveLanguage() : nullptr;
    return active && active->Name() == name ? activeSprite : inactiveSprite;
}

void LanguageSelectionWindow::OnShown() {
    auto* service = Velmora::Core::Localization();
    const std::size_t count = service != nullptr ? service->GetAllLanguages().size() : 0;
    // Rows are built only once the parent and the template are both known. Until then
    // `initialized` stays false, so a later showing tries again, and the other branch has no
    // buttons to mark.
    if (!initialized && languagesParent != nullptr && languagesTemplate != nullptr) {
        for (std::size_t i = 0; i < count; ++i) {
            Runtime::GameObject& row = Runtime::Instantiate(*languagesTemplate, &languagesParent->transform());
            Build::StackRow(row, kRowHeight);
            auto* button = row.GetComponent<LocaleButton>();
            if (button == nullptr) {
                Velmora::Log::Error(std::string("The language button template '") + kRowTemplate +
                                    "' has no LocaleButton.");
                // The other rows would be copies of the same template and lack the component too,
                // so the loop ends instead of logging once per language.
                Runtime::Destroy(&row);
                break;
            }
            // Must come before SetLanguage, which writes to the name texts that Bind finds.
            button->Bind();
            // A null entry gives an empty name. SetLanguage then logs it, `language` stays empty
            // and the row is not renamed.
            const auto& name = service->GetAllLanguages()[i];
            button->SetLanguage(static_cast<int>(i), BackgroundFor(name ? name->Name() : std::string()),
                                [this] { Hide(); });
            if (!button->language.empty())
                row.SetName(button->language);
            if (scroll != nullptr)
                scroll->RegisterBeginScrollHandler(button);
            buttons.push_back(button);
        }
        initialized = true;
    } else {
        for (LocaleButton* button : buttons)
            if (button != nullptr)
                button->SetBackground(BackgroundFor(button->language));
    }
    UIWindow::OnShown();
}

// Both the chosen-language callback and other ways of closing the list pass through here, so the
// return to the settings is written once.
void LanguageSelectionWindow::Hide() {
    UIWindow::Hide();
    if (cachedUiController != nullptr && cachedUiController->settingsWindow != nullptr)
        cachedUiController->settingsWindow->Show();
}

} // namespace Game::UI
