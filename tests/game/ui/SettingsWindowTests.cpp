/*
 * Plays a started game through its settings window and checks what each button changes on screen,
 * in the live save and in the stored copy. The fixture starts the game and opens the settings, so
 * each test begins with that window showing; most then press buttons by their scene path and read
 * back the window's sprites, the save or the SDK wrapper. Where a choice must outlive the session,
 * the game is restarted and started again before the value is read a second time. The language
 * list and the login offer take the place of the settings, so those tests also check that the
 * settings come back afterwards. Review mode and the SDK script are static and shared between
 * tests, so they are reset after each one.
 */
#include "game/ui/SettingsWindow.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/facade/IDataService.h"
#include "game/GameController.h"
#include "game/records/SaveData.h"
#include "game/ui/Modals.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "localization/label/Label.h"
#include "runtime/base/Utf8.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "tests/game/ui/WindowsGame.h"

#include <gtest/gtest.h>

namespace GameTesting {
namespace {

using Game::QualitySetting;
using Game::UI::LanguageSelectionWindow;
using Game::UI::LocaleButton;
using Game::UI::SettingsWindow;
using Game::Wrappers::QvSdkWrapper;

class SettingsWindowTest : public ::testing::Test {
protected:
    // A failed start is a fatal failure, and GoogleTest then skips the test body, so no test runs
    // against a game that is not there.
    void SetUp() override {
        ASSERT_TRUE(play.Start());
        OpenSettings();
    }
    // Both values belong to the class and not to the fixture's game, so they would leak into the
    // next test if they were left set.
    void TearDown() override {
        QvSdkWrapper::isReviewMode = false;
        QvSdkWrapper::SetScript(std::nullopt);
    }
    void OpenSettings() {
        Settings().Show();
        play.Frames(2);
    }
    // Looked up afresh at each call, so no reference is held across play.Restart(). The cast
    // result is dereferenced unchecked: the window must exist and be of this type.
    SettingsWindow& Settings() const { return *dynamic_cast<SettingsWindow*>(play.ui->settingsWindow); }
    LanguageSelectionWindow& Languages() const {
        return *dynamic_cast<LanguageSelectionWindow*>(play.ui->languageSelectionWindow);
    }
    QvSdkWrapper& Wrapper() const { return *play.game.Controller()->qvSdkWrapper; }
    static bool Muted(Velmora::Audio::SoundType type) { return Velmora::Core::Audio()->IsMuted(type); }

    // GoogleTest builds a new fixture for each test, so each has its own game object.
    WindowsGame play;
};

TEST_F(SettingsWindowTest, SoundAndMusicSwitchOffAndStayOffAfterARestart) {
    // The buttons toggle, so the clicks below mean "off" only if both channels start out audible.
    ASSERT_FALSE(Muted(Velmora::Audio::SoundType::Sfx));
    ASSERT_FALSE(Muted(Velmora::Audio::SoundType::Music));
    EXPECT_EQ(Settings().soundButtonImage->sprite->name, "sound_on");
    ASSERT_TRUE(play.Click("SettingsWindow/Sound"));
    ASSERT_TRUE(play.Click("SettingsWindow/Music"));
    EXPECT_TRUE(Muted(Velmora::Audio::SoundType::Sfx));
    EXPECT_TRUE(Muted(Velmora::Audio::SoundType::Music));
    EXPECT_EQ(Settings().soundButtonImage->sprite->name, "sound_off");
    EXPECT_EQ(Settings().musicButtonFrameImage->sprite->name, "frame_off");
    EXPECT_EQ(Settings().musicButtonImage->colour, SettingsWindow::kOffColour);

    play.Restart();
    ASSERT_TRUE(play.Start());
    // Read before the settings are opened again, so the muting has to come from the start itself
    // and not from showing the window.
    EXPECT_TRUE(Muted(Velmora::Audio::SoundType::Sfx));
    EXPECT_TRUE(Muted(Velmora::Audio::SoundType::Music));
    OpenSettings();
    EXPECT_EQ(Settings().soundButtonImage->sprite->name, "sound_off");
    // Switching one channel back on must leave the other muted: the two are toggled independently.
    ASSERT_TRUE(play.Click("SettingsWindow/Sound"));
    EXPECT_FALSE(Muted(Velmora::Audio::SoundType::Sfx));
    EXPECT_TRUE(Muted(Velmora::Audio::SoundType::Music));
}

TEST_F(SettingsWindowTest, VibrationAndQualityAreSavedAndShown) {
    ASSERT_TRUE(play.Save().vibrations);
    ASSERT_TRUE(play.Click("SettingsWindow/Vibrations"));
    EXPECT_FALSE(play.Save().vibrations);
    // The stored copy is read with no restart and without closing the window, so the click itself
    // has to save.
    EXPECT_FALSE(play.game.Stored()->vibrations);
    EXPECT_EQ(Settings().vibrationsButtonImage->sprite->name, "vibrations_off");

    const struct {
        const char* button;
        QualitySetting quality;
    } cases[] = {{"Low", QualitySetting::Low}, {"Medium", QualitySetting::Medium}, {"High", QualitySetting::High}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(play.Click(std::string("SettingsWindow/Quality/") + c.button));
        EXPECT_EQ(play.Save().qualitySetting, c.quality);
        EXPECT_EQ(play.game.Stored()->qualitySetting, c.quality);
        for (int i = 0; i < 3; ++i) {
            // The frames are indexed by the enum's numeric value. Reordering either the enum or
            // the frames would light the wrong button.
            const bool chosen = i == static_cast<int>(c.quality);
            EXPECT_EQ(Settings().qualityButtonsFrames[i]->sprite->name, chosen ? "quality_enabled" : "quality_disabled");
            EXPECT_EQ(Settings().qualityButtonsFrames[i]->colour,
                      chosen ? SettingsWindow::kQualityOn : SettingsWindow::kQualityOff);
        }
    }
    // The loop ended on High, and 7 is outside the three choices, so the saved quality must still
    // be High afterwards.
    Settings().SetQuality(7);
    EXPECT_EQ(play.Save().qualitySetting, QualitySetting::High);
}

TEST_F(SettingsWindowTest, BannersStayBlockedWhileTheSettingsAreOpenAndRestoreIsHidden) {
    // The fixture opened the window by a direct call; it is closed here so that the way in through
    // the menu button can be tested.
    Settings().Hide();
    play.Restart(); // the menu's buttons show from the second launch on
    ASSERT_TRUE(play.Start());
    ASSERT_TRUE(play.Click("MenuHud/Buttons/Settings"));
    EXPECT_TRUE(Settings().isVisible);
    EXPECT_TRUE(Wrapper().blockBanners);
    EXPECT_FALSE(play.Visible("SettingsWindow/Restore"));
    ASSERT_TRUE(play.Click("SettingsWindow/Close"));
    EXPECT_FALSE(Settings().isVisible);
    // Closing the window lifts the block that showing it put in place.
    EXPECT_FALSE(Wrapper().blockBanners);
    // Hidden already, it lifts no one else's block.
    Wrapper().BlockBanners();
    Settings().Hide();
    EXPECT_TRUE(Wrapper().blockBanners);
}

TEST_F(SettingsWindowTest, TheLanguageListIsMadeOnceAndMarksTheActiveLanguage) {
    ASSERT_TRUE(play.Click("SettingsWindow/Language"));
    // The list replaces the settings and is not laid over them.
    EXPECT_FALSE(Settings().isVisible);
    ASSERT_TRUE(Languages().isVisible);
    // The order matters: rows are compared by index, and row 0, English, is the active language on
    // this first showing.
    const std::vector<std::string> expected = {"English", "German", "Arabic", "Hebrew", "Japanese"};
    ASSERT_EQ(Languages().buttons.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        const LocaleButton& button = *Languages().buttons[i];
        EXPECT_EQ(button.language, expected[i]);
        EXPECT_EQ(button.gameObject().name(), expected[i]);
        EXPECT_EQ(button.backgroundImage->sprite->name, i == 0 ? "language_active" : "language_inactive");
        // A copy of the button template, in the next slot of the list.
        EXPECT_EQ(&button.transform().parent()->gameObject(), Languages().languagesParent);
        // Rows go downwards from a 10 unit margin: row 0 is at -10, row 1 at -kRowHeight - 10, row
        // 2 at -2 * kRowHeight - 10.
        EXPECT_FLOAT_EQ(button.rectTransform().layout.anchoredPosition.y,
                        -static_cast<float>(i) * LanguageSelectionWindow::kRowHeight - 10.0f);
    }
    // Compares pointers: the window keeps the loaded template itself, while the rows are copies of
    // it.
    EXPECT_EQ(Languages().languagesTemplate,
              Velmora::Engine::SceneObjectTemplates::Load(LanguageSelectionWindow::kRowTemplate));
    ASSERT_NE(Languages().scroll, nullptr);
    // One handler per row.
    EXPECT_EQ(Languages().scroll->childsBeginScrollHandlers.size(), expected.size());
    EXPECT_EQ(play.Shown("LanguageSelectionWindow/List/Content/German/Name"), std::optional<std::string>("Deutsch"));
    ASSERT_TRUE(play.Click("LanguageSelectionWindow/Back"));
    EXPECT_TRUE(Settings().isVisible);
    ASSERT_TRUE(play.Click("SettingsWindow/Language"));
    // Counted again after a second opening: building the rows anew on top of the old ones would
    // give ten instead of five.
    EXPECT_EQ(Languages().buttons.size(), expected.size());
    EXPECT_EQ(Languages().languagesParent->transform().childCount(), expected.size());
}

// Every name is drawn with a face that has its letters, whatever the active language; Arabic is
// a plain text, joined and in visual order.
TEST_F(SettingsWindowTest, EachLanguageNameHasAFaceWithItsLettersAndArabicIsPreparedForDisplay) {
    for (const char* active : {"English", "Arabic", "Japanese"}) {
        SCOPED_TRACE(active);
        Velmora::Core::Localization()->SetActiveLanguage(std::string_view(active));
        Settings().Language();
        play.Frames(2);
        for (LocaleButton* button : Languages().buttons) {
            SCOPED_TRACE(button->language);
            const auto language = Velmora::Core::Localization()->GetLanguage(button->language);
            const std::string& name = language->TranslatedName();
            const bool arabic = button->language == "Arabic";
            // Each row carries two text objects and exactly one is active: the plain text for
            // Arabic, the label for the rest.
            EXPECT_EQ(button->languageName->gameObject().activeSelf(), !arabic);
            EXPECT_EQ(button->languageNameArabic->gameObject().activeSelf(), arabic);
            if (arabic) {
                EXPECT_EQ(button->languageNameArabic->text, Velmora::Core::Localization()->ApplyBiDi(name));
                EXPECT_NE(button->languageNameArabic->text, name); // joined forms, right to left
            } else {
                // A right-to-left language other than Arabic stays on the ordinary label, but its
                // text is still put in visual order.
                EXPECT_EQ(button->languageName->text(), language->RightToLeft()
                                                            ? Velmora::Core::Localization()->ApplyBiDi(name)
                                                            : name);
            }
            // The face is chosen from the name itself, not from the active language, so a Japanese
            // name keeps its letters while English is active.
            const auto face = Game::UI::FontForText(name);
            ASSERT_NE(face, nullptr);
            if (!arabic) {
                EXPECT_EQ(button->languageName->GetFont(), face);
            }
            // Checks the text as displayed, not the original name: joined Arabic letters are
            // different code points, which a face could lack even if it has the basic ones. The
            // right-to-left mark and the space draw nothing and are skipped.
            for (const char32_t c : Runtime::DecodeUtf8(arabic ? button->languageNameArabic->text
                                                               : button->languageName->text()))
                if (c != U'\u200F' && c != U' ') {
                    EXPECT_TRUE(face->HasGlyph(c)) << static_cast<unsigned>(c);
                }
        }
        // Back to the settings, so the next language starts from the same window.
        ASSERT_TRUE(play.Click("LanguageSelectionWindow/Back"));
    }
    EXPECT_EQ(Game::UI::FontForText("العربية")->FamilyName(), "Noto Naskh Arabic");
    EXPECT_EQ(Game::UI::FontForText("עברית")->FamilyName(), "Noto Sans Hebrew");
    EXPECT_EQ(Game::UI::FontForText("日本語")->FamilyName(), "VL Gothic");
    EXPECT_EQ(Game::UI::FontForText("Deutsch")->FamilyName(), "DejaVu Sans");
}

TEST_F(SettingsWindowTest, ChoosingHebrewReturnsToTheSettingsSavesTheChoiceAndTheNextStartIsInHebrew) {
    ASSERT_TRUE(play.Click("SettingsWindow/Language"));
    ASSERT_TRUE(play.Click("LanguageSelectionWindow/List/Content/Hebrew"));
    EXPECT_EQ(WindowsGame::ActiveLanguage(), "Hebrew");
    EXPECT_FALSE(Languages().isVisible);
    EXPECT_TRUE(Settings().isVisible);
    // The settings are showing again, so banners must be blocked again too.
    EXPECT_TRUE(Wrapper().blockBanners);
    auto stored = Velmora::Core::Data()->GetProperty<std::string>("localeLang", std::string());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Value(), "Hebrew");
    // The expected title is fetched for Hebrew by name, so it does not depend on which language is
    // active, and is then reordered as the window shows it.
    EXPECT_EQ(play.Shown("SettingsWindow/Title"),
              std::optional(Velmora::Core::Localization()->ApplyBiDi(
                  Velmora::Core::Localization()->GetString("settings", std::string_view("Hebrew")))));

    // The next showing marks Hebrew.
    ASSERT_TRUE(play.Click("SettingsWindow/Language"));
    // Hebrew is the fourth row, index 3; English, index 0, must lose its mark.
    EXPECT_EQ(Languages().buttons[3]->backgroundImage->sprite->name, "language_active");
    EXPECT_EQ(Languages().buttons[0]->backgroundImage->sprite->name, "language_inactive");

    play.Restart();
    ASSERT_TRUE(play.Start());
    EXPECT_EQ(WindowsGame::ActiveLanguage(), "Hebrew");
}

TEST_F(SettingsWindowTest, TheLinksOpenTheirAddressesAndRateUsKeepsTheSettingsOpen) {
    ASSERT_TRUE(play.Click("SettingsWindow/PrivacyPolicy"));
    ASSERT_TRUE(play.Click("SettingsWindow/TermsOfUse"));
    ASSERT_TRUE(play.Click("SettingsWindow/Support"));
    ASSERT_TRUE(play.Click("SettingsWindow/RateUs"));
    const auto opened = Runtime::UrlOpener::Current().Recorded();
    // Fatal on a mismatch, because the four entries are indexed below in the order of the clicks.
    ASSERT_EQ(opened.size(), 4U);
    EXPECT_EQ(opened[0], "https://rovanto.example/privacy");
    EXPECT_EQ(opened[1], "https://rovanto.example/terms");
    EXPECT_EQ(opened[2], "https://support.rovanto.example/help");
    // A search limited to position 0 is a "starts with" test; the app id that follows is left
    // open.
    EXPECT_EQ(opened[3].rfind("https://play.google.com/store/apps/details?id=", 0), 0U) << opened[3];
    EXPECT_TRUE(play.Save().wasRateUs);
    EXPECT_TRUE(play.game.Stored()->wasRateUs);
    EXPECT_TRUE(Settings().isVisible);
}

TEST_F(SettingsWindowTest, TheLoginButtonFollowsTheVariantAndReviewModeAndLogsInDirectlyOnceRewarded) {
    // The button shows for a nonzero variant outside review mode; the last row has a variant that
    // would show it, and review mode wins.
    const struct {
        const char* name;
        int variant;
        bool review;
        bool shown;
    } cases[] = {{"no variant", 0, false, false},
                 {"coins", 1, false, true},
                 {"vehicle", 2, false, true},
                 {"vehicle in review mode", 2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play.Save().fbLoginVariant = c.variant;
        QvSdkWrapper::isReviewMode = c.review;
        // The fields were set directly, so the window has to be told to read them again.
        Settings().UpdateButtonState();
        EXPECT_EQ(Settings().fbButton->activeSelf(), c.shown);
        EXPECT_FALSE(Settings().fbLogoutButton->activeSelf());
    }
    // The last case left review mode on, which would keep the login button hidden for the clicks
    // below.
    QvSdkWrapper::isReviewMode = false;

    // Not rewarded yet: the offer opens in place of the settings.
    play.Save().fbLoginVariant = 1;
    Settings().UpdateButtonState();
    EXPECT_TRUE(Settings().fbLogoutButtonBribeImage->activeSelf());
    ASSERT_TRUE(play.Click("SettingsWindow/FbLogin"));
    EXPECT_FALSE(Settings().isVisible);
    EXPECT_TRUE(play.ui->fbLoginModal->isVisible);
    EXPECT_EQ(play.ui->fbLoginModal->showPlacement, "settings");
    // Closing the offer without logging in has to lead back to the settings.
    play.ui->fbLoginModal->Close();
    play.Frames(2);
    EXPECT_TRUE(Settings().isVisible);

    // Rewarded: the login goes straight to the social network.
    play.Save().wasFbBribe = true;
    // Counted through a reference in the script's login callback, to prove that one click makes
    // exactly one login call.
    int logins = 0;
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{{}, {}, [&logins] {
                                                      ++logins;
                                                      return true;
                                                  }});
    Settings().UpdateButtonState();
    EXPECT_FALSE(Settings().fbLogoutButtonBribeImage->activeSelf());
    ASSERT_TRUE(play.Click("SettingsWindow/FbLogin"));
    EXPECT_EQ(logins, 1);
    // Unlike the offer, the direct login leaves the settings open.
    EXPECT_TRUE(Settings().isVisible);
    EXPECT_FALSE(play.ui->fbLoginModal->isVisible);
}

} // namespace
} // namespace GameTesting
