#include "game/ui/SettingsWindow.h"

#include "game/ui/Elements.h"
#include "game/ui/UiBuild.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

// The settings and the language list, built in code and named by path: "Canvas/SettingsWindow/
// Sound", "Canvas/SettingsWindow/Quality/High", "Canvas/LanguageSelectionWindow/List/Content/Hebrew".
namespace Game::UI {
namespace {

constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec4 kGold{0.98f, 0.78f, 0.18f, 1.0f};
constexpr glm::vec4 kLink{0.2f, 0.45f, 0.9f, 1.0f};
constexpr glm::vec4 kGreen{0.2f, 0.75f, 0.3f, 1.0f};
constexpr glm::vec4 kFacebook{0.23f, 0.35f, 0.6f, 1.0f};
constexpr float kLanguageRow = 160.0f;

template <typename F>
CustomButton& Button(Runtime::GameObject& parent, const std::string& name, const std::string& key, glm::vec2 min,
                     glm::vec2 max, glm::vec4 colour, F action) {
    CustomButton& button = Build::KeyButton(parent, name, key, min, max, colour);
    button.onClick.Add(std::move(action));
    return button;
}

void Title(Runtime::GameObject& window, const std::string& key) {
    Build::KeyLabel(Build::Panel(window, "Title", {0.0f, 0.87f}, {1.0f, 0.95f}, kClear), "Label", key, 64.0f, kGold);
}

LocaleButton& LanguageButton(Runtime::GameObject& parent) {
    Runtime::GameObject& object =
        Build::ListRow(parent, "Language", kLanguageRow, 60.0f, LanguageSelectionWindow::kInactiveColour);
    auto& rect = Runtime::UI::RectOf(object);
    auto& button = object.AddComponent<LocaleButton>();
    button.animationTransform = Runtime::Ref<Runtime::UI::RectTransform>(&rect);
    button.onClick.Add([&button] { button.ChooseLanguage(); });
    button.languageName = &Build::KeyLabel(object, "Name", "", 56.0f);
    button.languageNameArabic = &Build::Label(object, "NameArabic", "", 56.0f);
    button.languageNameArabic->raycastTarget = false;
    button.languageNameArabic->gameObject().SetActive(false);
    return button;
}

} // namespace

SettingsWindow& BuildSettingsWindow(Runtime::GameObject& canvas) {
    Runtime::GameObject& root =
        Build::WindowPanel(canvas, "SettingsWindow", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.12f, 0.14f, 0.22f, 0.97f});
    auto& window = root.AddComponent<SettingsWindow>();
    SettingsWindow* const settings = &window;
    Title(root, "settings");

    window.soundButtonSprites = Build::OnOff("sound");
    window.musicButtonSprites = Build::OnOff("music");
    window.vibrationsButtonSprites = Build::OnOff("vibrations");
    window.buttonSprites = Build::OnOff("frame");
    auto& sound = Button(root, "Sound", "sound", {0.06f, 0.7f}, {0.32f, 0.84f}, kClear, [settings] { settings->Sound(); });
    window.soundButtonImage =
        &Build::SwitchImage(sound.gameObject(), "Switch", {0.1f, 0.3f}, {0.9f, 1.0f}, window.soundButtonFrameImage);
    auto& music = Button(root, "Music", "music", {0.37f, 0.7f}, {0.63f, 0.84f}, kClear, [settings] { settings->Music(); });
    window.musicButtonImage =
        &Build::SwitchImage(music.gameObject(), "Switch", {0.1f, 0.3f}, {0.9f, 1.0f}, window.musicButtonFrameImage);
    auto& vibrations = Button(root, "Vibrations", "vibrations", {0.68f, 0.7f}, {0.94f, 0.84f}, kClear,
                              [settings] { settings->Vibrations(); });
    window.vibrationsButtonImage = &Build::SwitchImage(vibrations.gameObject(), "Switch", {0.1f, 0.3f},
                                                       {0.9f, 1.0f}, window.vibrationsButtonFrameImage);

    Build::KeyLabel(Build::Panel(root, "Graphics", {0.0f, 0.63f}, {1.0f, 0.68f}, kClear), "Label", "graphics", 44.0f);
    Runtime::GameObject& quality = Build::Panel(root, "Quality", {0.06f, 0.55f}, {0.94f, 0.62f}, kClear);
    const char* const qualities[] = {"Low", "Medium", "High"};
    const char* const qualityKeys[] = {"quality_low", "quality_medium", "quality_high"};
    for (int i = 0; i < 3; ++i) {
        const float left = static_cast<float>(i) / 3.0f;
        auto& button = Button(quality, qualities[i], qualityKeys[i], {left + 0.02f, 0.0f}, {left + 0.31f, 1.0f},
                              SettingsWindow::kQualityOff, [settings, i] { settings->SetQuality(i); });
        window.qualityButtonsFrames.push_back(button.gameObject().GetComponent<Runtime::UI::Image>());
    }

    Button(root, "Language", "language", {0.2f, 0.46f}, {0.8f, 0.53f}, kGreen, [settings] { settings->Language(); });
    Button(root, "RateUs", "rate", {0.06f, 0.37f}, {0.48f, 0.44f}, kLink, [settings] { settings->RateUs(); });
    Button(root, "Support", "support", {0.52f, 0.37f}, {0.94f, 0.44f}, kLink,
           [settings] { settings->OpenSupportPage(); });
    Button(root, "PrivacyPolicy", "privacyPolicy", {0.06f, 0.29f}, {0.48f, 0.36f}, kLink,
           [settings] { settings->PrivacyPolicy(); });
    Button(root, "TermsOfUse", "termsOfUse", {0.52f, 0.29f}, {0.94f, 0.36f}, kLink,
           [settings] { settings->TermsOfUse(); });
    window.restoreButton = &Button(root, "Restore", "restore", {0.06f, 0.2f}, {0.48f, 0.27f}, kLink,
                                   [settings] { settings->RestorePurchases(); })
                                .gameObject();
    auto& login = Button(root, "FbLogin", "login", {0.52f, 0.2f}, {0.94f, 0.27f}, kFacebook,
                         [settings] { settings->FbLogin(); });
    window.fbButton = &login.gameObject();
    window.fbLogoutButton = &Button(root, "FbLogout", "logout", {0.52f, 0.2f}, {0.94f, 0.27f}, kFacebook,
                                    [settings] { settings->FbLogOut(); })
                                 .gameObject();
    // The coins a first login still earns, shown as a badge on the login.
    window.fbLogoutButtonBribeImage = &Build::Panel(login.gameObject(), "Bribe", {0.82f, 0.6f}, {1.0f, 1.1f}, kGold);
    window.fbLogoutButtonBribeImage->GetComponent<Runtime::UI::Image>()->raycastTarget = false;
    Button(root, "Close", "close", {0.3f, 0.07f}, {0.7f, 0.15f}, kGreen, [settings] { settings->Hide(); });
    return window;
}

LanguageSelectionWindow& BuildLanguageSelectionWindow(Runtime::GameObject& canvas) {
    Runtime::GameObject& root = Build::WindowPanel(canvas, "LanguageSelectionWindow", {0.0f, 0.0f}, {1.0f, 1.0f},
                                                   {0.1f, 0.16f, 0.2f, 0.97f});
    auto& window = root.AddComponent<LanguageSelectionWindow>();
    LanguageSelectionWindow* const list = &window;
    Title(root, "language");
    Runtime::GameObject& view = Build::ListView(root, "List", {0.05f, 0.18f}, {0.95f, 0.85f});
    auto& scroll = view.AddComponent<ScrollRectWithTreshold>();
    scroll.horizontal = false;
    Runtime::GameObject& content = Build::ListContent(view);
    scroll.content = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(content));
    window.scroll = &scroll;
    window.languagesParent = &content;
    window.languagesTemplate = LanguageButton;
    Button(root, "Back", "back", {0.3f, 0.06f}, {0.7f, 0.14f}, kGreen, [list] { list->Hide(); });
    return window;
}

} // namespace Game::UI
