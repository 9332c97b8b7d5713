/*
 * Draws the garage, settings and language windows into images and checks them by the colour of
 * single pixels and by the amount of text ink. The fixture supplies the garage content and the
 * configuration with the shipped languages; a test then opens a window, runs frames so it settles,
 * and takes a shot. Probe points come from the elements' own rectangles, so they follow the
 * layout. Expected colours are the constants of the window classes, apart from the grey rows and
 * the text colours.
 */
#include "game/records/SaveData.h"
#include "game/ui/ChangeCarWindow.h"
#include "game/ui/SettingsWindow.h"
#include "localization/label/Label.h"
#include "runtime/base/Utf8.h"
#include "runtime/objects/GameObject.h"
#include "runtime/text/FontFace.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollRect.h"
#include "runtime/ui/Text.h"
#include "tests/game/support/GameFrameTest.h"
#include "tests/game/ui/WindowsGame.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

namespace GameTesting {
namespace {

using Game::UI::CarEntry;
using Game::UI::ChangeCarWindow;
using Game::UI::LanguageSelectionWindow;
using Game::UI::LocaleButton;
using Game::UI::SettingsWindow;
using Testing::CountNear;
using Testing::Near;
using Testing::PixelAt;
using Testing::Rgba;
using Testing::ToRgba;

// A point of a rectangle given as fractions of its size.
glm::vec2 At(const Runtime::UI::RectTransform& rect, glm::vec2 fraction) {
    // Bounds starting at (100, 200) with size (400, 100) and the fraction {0.55, 0.06} give the
    // point (320, 206).
    const auto bounds = rect.WorldBounds();
    return bounds.min + bounds.Size() * fraction;
}

// Neighbouring channels may differ by 3, so (100, 103, 106) still counts as grey although red and
// blue are 6 apart.
bool Grey(const Rgba& c) { return std::abs(c.r - c.g) <= 3 && std::abs(c.g - c.b) <= 3; }

// The small game's garage (see WindowsGame.h) and the shipped languages, drawn at a quarter size.
class WindowsFrameTest : public GameFrameTest {
protected:
    WindowsFrameTest() {
        // The static local makes the registration run once per process, however many tests
        // construct the fixture.
        static const bool registered = [] {
            Velmora::Localization::RegisterLocalizationTypes(Velmora::TypeRegistry::Global());
            return true;
        }();
        (void)registered;
        // Content and configuration are set in the constructor, which gtest runs before SetUp and
        // the test body.
        game.content = GarageContent();
        std::ofstream(Runtime::CurrentResources().Root() / "Core" / "config.json", std::ios::binary)
            << WindowsDocument();
    }
    // These accessors need ui to be set and its field to hold the concrete window class, since the
    // result of the cast is dereferenced at once.
    SettingsWindow& Settings() const { return *dynamic_cast<SettingsWindow*>(ui->settingsWindow); }
    LanguageSelectionWindow& Languages() const {
        return *dynamic_cast<LanguageSelectionWindow*>(ui->languageSelectionWindow);
    }
    ChangeCarWindow& Garage() const { return *dynamic_cast<ChangeCarWindow*>(ui->changeCarWindow); }
    CarEntry& Row(const std::string& id) const {
        for (CarEntry* entry : Garage().vehicleEntries)
            if (entry->currentVehicleId == id)
                return *entry;
        // A missing row fails the test without ending it; the first row stands in so that a
        // reference can be returned, which needs a list that is not empty.
        ADD_FAILURE() << "no row shows " << id;
        return *Garage().vehicleEntries.front();
    }
    // Labels fit their boxes on the frame after the canvas is laid out at the shot's size.
    Runtime::Image Shot(const std::string& name) {
        (void)Runtime::UI::Canvas::LayoutAll(game.host->world(), glm::vec2(kSize));
        game.host->RunFrames(1);
        return Frame(name);
    }
    static Rgba Background(const CarEntry& row, const Runtime::Image& frame) {
        // Below the stats and left of the button: only the row's background is there.
        return PixelAt(frame, At(row.background->rectTransform(), {0.55f, 0.06f}));
    }
    static void Activate(const char* language) {
        Velmora::Core::Localization()->SetActiveLanguage(std::string_view(language));
    }
    // The text's ink (near white) within its element's rectangle.
    static int Ink(const Runtime::Image& frame, const Runtime::UI::Graphic& text) {
        return CountNear(frame, text.rectTransform().WorldBounds(), {255, 255, 255, 255}, 40);
    }
};

TEST_F(WindowsFrameTest, GarageRowsShowTheirGroupsByBackground) {
    // The save is prepared before the window opens. Index 1 stands for the first vehicle of the
    // level track, here car2, so car2 is expected in the unlockable colour and car3, which comes
    // after it, in grey.
    game.Save().fbLoginVariant = 2;
    game.Save().nextLevelVehicleIndex = 1;
    Garage().Show();
    game.host->RunFrames(20);
    const auto top = Shot("garage-top");
    // These rows are read from the shot taken before scrolling; the rest of the checked rows come
    // from the second shot.
    const struct {
        const char* id;
        int background;
    } shown[] = {{"gold", CarEntry::kPremium},
                 {"rent", CarEntry::kPremium},
                 {"car1", CarEntry::kSelected},
                 {"social", CarEntry::kUnlockable}};
    for (const auto& row : shown) {
        SCOPED_TRACE(row.id);
        const Rgba seen = Background(Row(row.id), top);
        EXPECT_TRUE(Near(seen, ToRgba(CarEntry::kBackgroundColours[row.background]), 6)) << seen;
    }
    // Position 0 is the lower end of the list. The scroll needs its own frame and a new shot, as
    // the first image does not change.
    Garage().scrollRect->SetVerticalNormalizedPosition(0.0f);
    game.host->RunFrames(1);
    const auto bottom = Shot("garage-bottom");
    for (const char* id : {"timed", "car3"}) {
        SCOPED_TRACE(id);
        const Rgba seen = Background(Row(id), bottom);
        // No constant is compared here: the row has to be grey and also clearly apart from the
        // plain background, by more than the tolerance of 20.
        EXPECT_TRUE(Grey(seen)) << seen;
        EXPECT_FALSE(Near(seen, ToRgba(CarEntry::kBackgroundColours[CarEntry::kPlain]), 20)) << seen;
    }
    const Rgba reached = Background(Row("car2"), bottom);
    EXPECT_TRUE(Near(reached, ToRgba(CarEntry::kBackgroundColours[CarEntry::kUnlockable]), 6)) << reached;
}

TEST_F(WindowsFrameTest, SettingsShowTheSwitchAndQualityStates) {
    Settings().Show();
    // One call turns music off while sound and vibrations stay on, so the shot holds both switch
    // colours.
    Settings().Music();
    Settings().SetQuality(0);
    game.host->RunFrames(2);
    const auto frame = Shot("settings-english");
    const Rgba on = ToRgba(SettingsWindow::kOnColour);
    const Rgba off = ToRgba(SettingsWindow::kOffColour);
    EXPECT_TRUE(Near(PixelAt(frame, Settings().soundButtonImage->rectTransform().WorldCenter()), on, 4));
    EXPECT_TRUE(Near(PixelAt(frame, Settings().musicButtonImage->rectTransform().WorldCenter()), off, 4));
    EXPECT_TRUE(Near(PixelAt(frame, Settings().vibrationsButtonImage->rectTransform().WorldCenter()), on, 4));
    // The probe sits near a corner of the button's frame, 8% across its width and 15% along its
    // height, instead of at the centre as for the switches.
    const auto quality = [&](int i) {
        return PixelAt(frame, At(Settings().qualityButtonsFrames[i]->rectTransform(), {0.08f, 0.15f}));
    };
    EXPECT_TRUE(Near(quality(0), ToRgba(SettingsWindow::kQualityOn), 4)) << quality(0);
    EXPECT_TRUE(Near(quality(1), ToRgba(SettingsWindow::kQualityOff), 4)) << quality(1);
    EXPECT_TRUE(Near(quality(2), ToRgba(SettingsWindow::kQualityOff), 4)) << quality(2);
    // The second call flips music back, so the switch is not left off.
    Settings().Music();
}

TEST_F(WindowsFrameTest, TheLanguageListMarksEnglishAndDrawsEveryName) {
    Settings().Show();
    Settings().Language();
    game.host->RunFrames(2);
    const auto frame = Shot("languages-english");
    // An assertion that ends the test, because a short list would let the loop below pass without
    // looking at the missing languages.
    ASSERT_EQ(Languages().buttons.size(), 5U);
    for (const LocaleButton* button : Languages().buttons) {
        SCOPED_TRACE(button->language);
        const Rgba seen = PixelAt(frame, At(button->backgroundImage->rectTransform(), {0.04f, 0.1f}));
        EXPECT_TRUE(Near(seen, ToRgba(button->language == "English" ? LanguageSelectionWindow::kActiveColour
                                                                     : LanguageSelectionWindow::kInactiveColour),
                         4))
            << seen;
        // The Arabic name has a text element of its own, while the other names are drawn through a
        // label. The cast gives both arms of the conditional the common Graphic type.
        const Runtime::UI::Graphic& name = button->language == "Arabic"
                                               ? static_cast<const Runtime::UI::Graphic&>(*button->languageNameArabic)
                                               : button->languageName->Element();
        // More than 20 near-white pixels prove that something was drawn; whether the letters are
        // right is left to the glyph checks of the next test.
        EXPECT_GT(Ink(frame, name), 20);
    }
}

// With Arabic or Hebrew active the settings read in that language and the list still draws every
// name with a face that has its letters: the Arabic name from the shipped Arabic face, joined.
TEST_F(WindowsFrameTest, SettingsAndListWithArabicAndHebrewActive) {
    // Both languages run in the same game, so the windows are hidden at the end of a pass and
    // opened again after the next language is active.
    for (const char* language : {"Arabic", "Hebrew"}) {
        SCOPED_TRACE(language);
        Activate(language);
        Settings().Show();
        game.host->RunFrames(2);
        const auto settings = Shot(std::string("settings-") + language);
        const auto* title = Settings().gameObject().transform().Find("Title/Label");
        ASSERT_NE(title, nullptr);
        const auto& titleText = *title->gameObject().GetComponent<Runtime::UI::Text>();
        // The element holds the text after bidirectional processing, so the expected translation
        // goes through ApplyBiDi as well; the raw string could differ in order or letter forms.
        EXPECT_EQ(titleText.text, Velmora::Core::Localization()->ApplyBiDi(
                                      Velmora::Core::Localization()->GetString("settings")));
        // The title is drawn in yellow, about (250, 199, 46), so the white ink count used for the
        // names would not find it.
        EXPECT_GT(CountNear(settings, titleText.rectTransform().WorldBounds(), ToRgba({0.98f, 0.78f, 0.18f, 1.0f}), 40),
                  40);
        const auto titleFace = title->gameObject().GetComponent<Velmora::Localization::Label>()->GetFont();
        ASSERT_NE(titleFace, nullptr);
        // The right-to-left mark U+200F is invisible and a space has no ink, so the face is not
        // required to have glyphs for them.
        for (const char32_t c : Runtime::DecodeUtf8(titleText.text))
            if (c != U'\u200F' && c != U' ') {
                EXPECT_TRUE(titleFace->HasGlyph(c)) << static_cast<unsigned>(c);
            }

        Settings().Language();
        game.host->RunFrames(2);
        const auto list = Shot(std::string("languages-") + language);
        for (const LocaleButton* button : Languages().buttons) {
            SCOPED_TRACE(button->language);
            const bool arabic = button->language == "Arabic";
            const Runtime::UI::Graphic& name = arabic ? static_cast<const Runtime::UI::Graphic&>(*button->languageNameArabic)
                                                      : button->languageName->Element();
            EXPECT_GT(Ink(list, name), 20);
        }
        // The index relies on Arabic being third in the list; the assertion stops the test if that
        // order changes.
        const LocaleButton& arabic = *Languages().buttons[2];
        ASSERT_EQ(arabic.language, "Arabic");
        // The face is chosen from the name as it is stored, but has to hold the glyphs of the text
        // as it is shown, whose joined letters are other code points.
        const auto face = Game::UI::FontForText(
            Velmora::Core::Localization()->GetLanguage(std::string_view("Arabic"))->TranslatedName());
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->FamilyName(), "Noto Naskh Arabic");
        for (const char32_t c : Runtime::DecodeUtf8(arabic.languageNameArabic->text))
            EXPECT_TRUE(face->HasGlyph(c)) << static_cast<unsigned>(c);
        // Joined: presentation forms, not the letters as typed.
        const auto shownLetters = Runtime::DecodeUtf8(arabic.languageNameArabic->text);
        // The range is that of Arabic Presentation Forms-B. The letter ain, for example, is typed
        // as U+0639 and becomes U+FECB at the start of a word. One such letter is enough to pass.
        EXPECT_TRUE(std::any_of(shownLetters.begin(), shownLetters.end(),
                                [](char32_t c) { return c >= 0xFE70 && c <= 0xFEFF; }));
        Languages().Hide();
        Settings().Hide();
    }
}

} // namespace
} // namespace GameTesting
