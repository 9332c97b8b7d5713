#pragma once

#include "core/utility/FontUtility.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Elements.h"
#include "game/ui/SoundSwitches.h"
#include "game/ui/UIWindow.h"
#include "runtime/ui/Image.h"

#include <functional>
#include <string>
#include <vector>

namespace Runtime {
class GameObject;
}
namespace Runtime::UI {
class Text;
}
namespace Velmora::Localization {
class ILanguage;
class Label;
}

namespace Game::UI {

// The settings, opened from the menu: sound, music and vibration switches, the three quality
// buttons, the language list, the rate-us, privacy-policy, terms and support links, restore
// purchases and the social login and logout. Banners stay blocked from `Show` to `Hide`.
// Addresses go to the run's address opener (the system's browser on the desktop).
class SettingsWindow final : public Runtime::Cloneable<SettingsWindow, UIWindow>, public SoundSwitches {
public:
    // Where the support page lives when the configuration names none.
    static constexpr const char* kDefaultSupportPageUrl = "https://support.rovanto.example/";

    Runtime::UI::Sprite enabledQuality{"quality_enabled"};
    Runtime::UI::Sprite disabledQuality{"quality_disabled"};
    // Frames of the Low, Medium and High buttons.
    std::vector<Runtime::UI::Image*> qualityButtonsFrames;
    Runtime::GameObject* restoreButton = nullptr;
    Runtime::GameObject* fbButton = nullptr;
    Runtime::GameObject* fbLogoutButtonBribeImage = nullptr;
    Runtime::GameObject* fbLogoutButton = nullptr;

    static constexpr glm::vec4 kQualityOn{0.98f, 0.78f, 0.18f, 1.0f};
    static constexpr glm::vec4 kQualityOff{0.3f, 0.32f, 0.38f, 1.0f};

    // Finds its parts by name below it and wires its buttons (once; see "Prefabs/UI/SettingsWindow").
    void Bind();
    void Show() override;
    void Hide() override;
    void UpdateButtonState();

    void Sound();
    void Music();
    void Vibrations();
    void SetQuality(int quality);
    void Language();
    void RateUs();
    void PrivacyPolicy();
    void TermsOfUse();
    void OpenSupportPage();
    void RestorePurchases();
    void FbLogin();
    void FbLogOut();
    void FBLoginResultCallback(bool success);

    // The support page's address: "supportPageUrl" of the configuration's "game" node.
    [[nodiscard]] static std::string SupportPageUrl();

private:
    bool bound_ = false;
};

// One language of the list. Its name is the language's own (its translated name), drawn with a
// font that has its letters whatever language is active; Arabic goes to a plain text, joined and
// in visual order.
class LocaleButton final : public Runtime::Cloneable<LocaleButton, CustomButton>, public IBeginScrollHandler {
public:
    Velmora::Localization::Label* languageName = nullptr;
    Runtime::UI::Text* languageNameArabic = nullptr;
    std::string language;
    std::function<void()> onChosen;
    Runtime::UI::Image* backgroundImage = nullptr;

    // Finds its two name texts by name ("Name", "NameArabic") and wires the press (once; see
    // "Prefabs/UI/LocaleButton").
    void Bind();
    // Language `id` of the localization service's list.
    void SetLanguage(int id, const Runtime::UI::Sprite& backgroundSprite, std::function<void()> chosen);
    void SetBackground(const Runtime::UI::Sprite& backgroundSprite);
    void ChooseLanguage();
    // A scroll that starts on the button lets go of its press.
    void OnBeginScrollHandler() override { pressed = false; }

    [[nodiscard]] std::string_view TypeName() const override { return "LocaleButton"; }

private:
    bool bound_ = false;
};

// The language list: one button per language of the localization service, made on the first
// showing; later showings only mark the active one. Leaving it goes back to the settings. Laid out
// by the template "Prefabs/UI/LanguageSelectionWindow", its buttons by "Prefabs/UI/LocaleButton",
// each named after its language ("Canvas/LanguageSelectionWindow/List/Content/Hebrew").
class LanguageSelectionWindow final : public Runtime::Cloneable<LanguageSelectionWindow, UIWindow> {
public:
    static constexpr const char* kRowTemplate = "Prefabs/UI/LocaleButton";
    static constexpr float kRowHeight = 160.0f;

    Runtime::UI::Sprite activeSprite{"language_active"};
    Runtime::UI::Sprite inactiveSprite{"language_inactive"};
    Runtime::GameObject* languagesParent = nullptr;
    // The button every language's button is a copy of.
    const Runtime::GameObject* languagesTemplate = nullptr;
    ScrollRectWithTreshold* scroll = nullptr;
    bool initialized = false;
    std::vector<LocaleButton*> buttons;

    static constexpr glm::vec4 kActiveColour{0.98f, 0.78f, 0.18f, 1.0f};
    static constexpr glm::vec4 kInactiveColour{0.22f, 0.3f, 0.45f, 1.0f};

    // Finds the list and the button template (once) and wires the back button.
    void Bind();
    void OnShown() override;
    void Hide() override;

private:
    [[nodiscard]] const Runtime::UI::Sprite& BackgroundFor(const std::string& name) const;

    bool bound_ = false;
};

// A shipped face that has every letter of the text: the Arabic and Hebrew faces first, then the
// default and the Japanese one; null when none is installed or none has them all.
[[nodiscard]] Velmora::Utility::FontUtility::Font FontForText(const std::string& text);

} // namespace Game::UI
