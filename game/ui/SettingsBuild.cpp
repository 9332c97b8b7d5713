#include "game/ui/SettingsWindow.h"

#include "game/ui/Elements.h"
#include "core/logging/Log.h"
#include "game/ui/UiBuild.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

// The settings' parts from their template, and the language list built in code, named by path:
// "Canvas/SettingsWindow/Quality/High", "Canvas/LanguageSelectionWindow/List/Content/Hebrew".
namespace Game::UI {
namespace {

constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec4 kGold{0.98f, 0.78f, 0.18f, 1.0f};
constexpr glm::vec4 kGreen{0.2f, 0.75f, 0.3f, 1.0f};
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

void SettingsWindow::Bind() {
    if (bound_)
        return;
    bound_ = true;
    Runtime::GameObject& root = gameObject();
    const auto object = [&root](std::string_view path) -> Runtime::GameObject* {
        Runtime::Transform* found = root.transform().Find(path);
        return found != nullptr ? &found->gameObject() : nullptr;
    };
    const auto image = [&object](std::string_view path) -> Runtime::UI::Image* {
        Runtime::GameObject* found = object(path);
        return found != nullptr ? found->GetComponent<Runtime::UI::Image>() : nullptr;
    };
    const auto wire = [&object](std::string_view path, std::function<void()> action) {
        Runtime::GameObject* found = object(path);
        auto* button = found != nullptr ? found->GetComponent<CustomButton>() : nullptr;
        if (button == nullptr) {
            Velmora::Log::Warning("The settings have no button '" + std::string(path) + "'.");
            return;
        }
        button->animationTransform = Runtime::Ref<Runtime::UI::RectTransform>(&Runtime::UI::RectOf(*found));
        button->onClick.Add(std::move(action));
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
    qualityButtonsFrames = {image("Quality/Low"), image("Quality/Medium"), image("Quality/High")};
    restoreButton = object("Restore");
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
