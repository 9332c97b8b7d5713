/*
 * Connects the settings window, the language list and a single language row to the objects of
 * their templates. Each Bind looks its parts up by path below its own object, stores them in the
 * fields and attaches the button actions, which call back into the same instance. A flag makes
 * every later call return at once, so binding again neither repeats the lookups nor wires a button
 * twice.
 */
#include "game/ui/SettingsWindow.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "game/ui/Elements.h"
#include "game/ui/UiBuild.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/WindowLinks.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

// The settings' and the language list's parts, found by name in their templates:
// "Canvas/SettingsWindow/Quality/High", "Canvas/LanguageSelectionWindow/List/Content/Hebrew".
namespace Game::UI {

void SettingsWindow::Bind() {
    if (bound_)
        return;
    // Set before the lookups, so a part missing at the first call is not searched for again.
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    const auto object = [&root](std::string_view path) { return Links::ObjectAt(root, path); };
    const auto image = [&root](std::string_view path) { return ChildPart<Runtime::UI::Image>(root, path).Get(); };
    // A missing button costs only its own action: the warning names the path and the remaining
    // buttons are still wired.
    const auto wire = [&root](std::string_view path, std::function<void()> action) {
        if (Links::Wire(root, path, std::move(action)) == nullptr)
            Velmora::Log::Warning("The settings have no button '" + std::string(path) + "'.");
    };
    soundButtonSprites = Build::OnOff("sound");
    musicButtonSprites = Build::OnOff("music");
    vibrationsButtonSprites = Build::OnOff("vibrations");
    buttonSprites = Build::OnOff("frame");
    soundButtonFrameImage = image("Sound/Switch");
    soundButtonImage = image("Sound/Switch/Icon");
    musicButtonFrameImage = image("Music/Switch");
    musicButtonImage = image("Music/Switch/Icon");
    vibrationsButtonFrameImage = image("Vibrations/Switch");
    vibrationsButtonImage = image("Vibrations/Switch/Icon");
    // Listed from low to high, the same order as the numbers 0, 1 and 2 that the quality buttons
    // pass to SetQuality below.
    qualityButtonsFrames = {image("Quality/Low"), image("Quality/Medium"), image("Quality/High")};
    restoreButton = object("Restore");
    // The login, logout and restore objects are kept as fields and also wired as buttons by the
    // same paths below, so renaming one in the template means changing both places.
    fbButton = object("FbLogin");
    fbLogoutButtonBribeImage = object("FbLogin/Bribe");
    fbLogoutButton = object("FbLogout");
    wire("Sound", [this] { Sound(); });
    wire("Music", [this] { Music(); });
    wire("Vibrations", [this] { Vibrations(); });
    wire("Quality/Low", [this] { SetQuality(0); });
    wire("Quality/Medium", [this] { SetQuality(1); });
    wire("Quality/High", [this] { SetQuality(2); });
    wire("Language", [this] { Language(); });
    wire("RateUs", [this] { RateUs(); });
    wire("Support", [this] { OpenSupportPage(); });
    wire("PrivacyPolicy", [this] { PrivacyPolicy(); });
    wire("TermsOfUse", [this] { TermsOfUse(); });
    wire("Restore", [this] { RestorePurchases(); });
    wire("FbLogin", [this] { FbLogin(); });
    wire("FbLogout", [this] { FbLogOut(); });
    wire("Close", [this] { Hide(); });
}

void LanguageSelectionWindow::Bind() {
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    scroll = ChildPart<ScrollRectWithTreshold>(root, "List").Get();
    languagesParent = Links::ObjectAt(root, "List/Content");
    // A content rectangle already set on the scroll area is kept; otherwise the object that holds
    // the rows becomes the content. The null test must come first, since the parent is
    // dereferenced here.
    if (scroll != nullptr && !scroll->content && languagesParent != nullptr)
        scroll->content = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(*languagesParent));
    // A failed load is logged but does not end the binding, so the Back button is still wired and
    // the player can leave the empty list.
    languagesTemplate = Velmora::Engine::SceneObjectTemplates::Load(kRowTemplate);
    if (languagesTemplate == nullptr)
        Velmora::Log::Error(std::string("The language button template '") + kRowTemplate +
                            "' is not registered; the language list stays empty.");
    (void)Links::Wire(root, "Back", [this] { Hide(); });
}

void LocaleButton::Bind() {
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    // The row has two separate name parts of different types: a localization label and, for
    // Arabic, a plain text.
    languageName = Links::LabelAt(root, "Name");
    languageNameArabic = ChildPart<Runtime::UI::Text>(root, "NameArabic").Get();
    (void)Links::Wire(root, "", [this] { ChooseLanguage(); });
}

} // namespace Game::UI
