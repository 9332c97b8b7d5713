/*
 * Ties the interface's C++ types to the names under which templates refer to them. One function
 * records each type's name, module and settable fields in the type registry; the other gives the
 * template loader the component class for a name. The two use the same strings for the same
 * classes, and a component has an entry in both. The modals go through one shared list, so their
 * two entries cannot drift apart, while the other components are written out twice and must be
 * kept equal by hand.
 */
#include "game/ui/UiComponentTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "game/templates/TemplateLoader.h"
#include "game/ui/ChangeCarWindow.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Elements.h"
#include "game/ui/EmbeddedSquareAdPlayer.h"
#include "game/ui/GameInput.h"
#include "game/ui/GameplayHud.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/Modals.h"
#include "game/ui/PointerMiniGame.h"
#include "game/ui/ResultWindow.h"
#include "game/ui/RevolverMiniGame.h"
#include "game/ui/SettingsWindow.h"
#include "game/ui/UITargets.h"
#include "game/ui/UnlockCarPanel.h"
#include "game/ui/VehicleStats.h"
#include "game/ui/WeaponSlotButton.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/ScrollRect.h"

namespace Game::UI {
namespace {
// Every record here carries this module name, including those of the `Runtime.UI` types, so the
// module does not follow from the prefix of the type's name.
constexpr const char* kModule = "Game";

// A modal's place in the pop-up queue is its template's: whether it waits while pop-ups are
// blocked, blocks the others while shown, and shows the next queued window when it hides.
template <typename M> void RecordModal(Velmora::TypeRegistry& types, const std::string& name) {
    // `Record<M>` depends on the template parameter, so `template` is needed before `Field` for
    // the compiler to read the `<` as an argument list. `M` must have these three members as
    // accessible bools, its own or inherited; otherwise the instantiation fails to compile.
    types.Record<M>(name, kModule)
        .template Field<bool>("canBeBlocked", &M::canBeBlocked)
        .template Field<bool>("blockOtherWindows", &M::blockOtherWindows)
        .template Field<bool>("triggerNextWindowFromQueueOnHide", &M::triggerNextWindowFromQueueOnHide);
}

// Calls the visitor once for each modal, with the class as a template argument and the stored name
// as a normal one. No modal object is created. The visitor has to be a lambda or object whose call
// operator is a template with an explicit type parameter, since the class cannot be deduced from
// the name. A modal added to this list is both recorded and made loadable, with no further line
// elsewhere.
template <typename F> void ForEachModal(F visit) {
    visit.template operator()<OfflineEarningsModal>("Game.UI.OfflineEarningsModal");
    visit.template operator()<FbLoginModal>("Game.UI.FbLoginModal");
    visit.template operator()<NoAdsModal>("Game.UI.NoAdsModal");
    visit.template operator()<FakeInterstitialModal>("Game.UI.FakeInterstitialModal");
    visit.template operator()<RateUsModal>("Game.UI.RateUsModal");
    visit.template operator()<PauseModal>("Game.UI.PauseModal");
    visit.template operator()<FreeRewardedVideoModal>("Game.UI.FreeRewardedVideoModal");
    visit.template operator()<MessageModal>("Game.UI.MessageModal");
    visit.template operator()<IdfaModal>("Game.UI.IdfaModal");
}
} // namespace

void RegisterUiComponentTypes(Velmora::TypeRegistry& types) {
    // `InputRanges` is recorded here but has no line in `RegisterUiTemplateComponents`, so this
    // code describes its fields without offering it to the loader as a component.
    types.Record<InputRanges>("Game.UI.InputRanges", kModule)
        .Field("cameraType", &InputRanges::cameraType)
        .Field("cameraVariantRanges", &InputRanges::cameraVariantRanges);
    // A field's string is its stored name and the member pointer is where the value goes. Renaming
    // the member alone leaves the stored name as it was; changing the string alters what templates
    // have to write.
    types.Record<GameInput>("Game.UI.GameInput", kModule)
        .Field("moveMultiplier", &GameInput::moveMultiplier)
        .Field("cameraVariantsInputRanges", &GameInput::cameraVariantsInputRanges);
    types.Record<GameplayHud>("Game.UI.GameplayHud", kModule)
        .Field("minimumDelayTimeToShow", &GameplayHud::minimumDelayTimeToShow)
        .Field("randomMessages", &GameplayHud::randomMessages)
        .Field("damageLabelOffset", &GameplayHud::damageLabelOffset)
        .Field("interfaceUnit", &GameplayHud::interfaceUnit);
    types.Record<UITarget>("Game.UI.UITarget", kModule).Field("animate", &UITarget::animate);
    // A record without fields still enters the type under its name; it simply lists nothing for a
    // template to set through this record.
    types.Record<UIBossTarget>("Game.UI.UIBossTarget", kModule);
    types.Record<UIGrenadeTarget>("Game.UI.UIGrenadeTarget", kModule);
    types.Record<WeaponSlotButton>("Game.UI.WeaponSlotButton", kModule);
    types.Record<CustomButton>("Game.UI.CustomButton", kModule)
        .Field("clickAnimation", &CustomButton::clickAnimation);
    types.Record<BumpAnimation>("Game.UI.BumpAnimation", kModule)
        .Field("autoStart", &BumpAnimation::autoStart)
        .Field("startDelay", &BumpAnimation::startDelay)
        .Field("interval", &BumpAnimation::interval)
        .Field("startScale", &BumpAnimation::startScale)
        .Field("endScale", &BumpAnimation::endScale);
    // The value type is spelled out as `int` here, where the other components written out in this
    // function leave it to be deduced from the member pointer.
    types.Record<EmbeddedSquareAdPlayer>("Game.UI.EmbeddedSquareAdPlayer", kModule)
        .Field<int>("renderTextureResolution", &EmbeddedSquareAdPlayer::renderTextureResolution);
    types.Record<MenuHud>("Game.UI.MenuHud", kModule);
    types.Record<SettingsWindow>("Game.UI.SettingsWindow", kModule);
    types.Record<TopBarHud>("Game.UI.TopBarHud", kModule);
    types.Record<NewCarUnlockedHud>("Game.UI.NewCarUnlockedHud", kModule);
    types.Record<UpgradeButton>("Game.UI.UpgradeButton", kModule).Field("upgradeType", &UpgradeButton::upgradeType);
    types.Record<WorldProgress>("Game.UI.WorldProgress", kModule);
    types.Record<WorldProgressElement>("Game.UI.WorldProgressElement", kModule);
    types.Record<VehicleStats>("Game.UI.VehicleStats", kModule);
    types.Record<RevolverMiniGame>("Game.UI.RevolverMiniGame", kModule)
        .Field("spinSound", &RevolverMiniGame::spinSound);
    types.Record<PointerMiniGame>("Game.UI.PointerMiniGame", kModule);
    types.Record<UnlockCarPanel>("Game.UI.UnlockCarPanel", kModule);
    types.Record<ResultWindow>("Game.UI.ResultWindow", kModule);
    // The lambda passes its type on to `RecordModal`, so the modals get the three queue fields and
    // no others from here. It holds the registry by reference, which is enough because it runs
    // before this call returns.
    ForEachModal([&types]<typename M>(const char* name) { RecordModal<M>(types, name); });
    types.Record<ChangeCarWindow>("Game.UI.ChangeCarWindow", kModule);
    types.Record<CarEntry>("Game.UI.CarEntry", kModule);
    types.Record<LanguageSelectionWindow>("Game.UI.LanguageSelectionWindow", kModule);
    // `Base` names `CustomButton` as the parent type, whose `clickAnimation` is recorded above;
    // this record adds no field of its own.
    types.Record<LocaleButton>("Game.UI.LocaleButton", kModule).Base<CustomButton>();
    // The framework's list parts the windows' templates use.
    types.Record<Runtime::UI::RectMask2D>("Runtime.UI.RectMask2D", kModule);
    types.Record<Runtime::UI::ScrollRect>("Runtime.UI.ScrollRect", kModule)
        .Field("horizontal", &Runtime::UI::ScrollRect::horizontal)
        .Field("vertical", &Runtime::UI::ScrollRect::vertical)
        .Field("inertia", &Runtime::UI::ScrollRect::inertia)
        .Field("decelerationRate", &Runtime::UI::ScrollRect::decelerationRate);
    // The spelling "Treshold" is part of the stored type and field names. Correcting it in these
    // strings alone would stop matching templates that use the present spelling. The scrolling
    // fields are recorded on the base, `ScrollRect`, and only the extra one is listed here.
    types.Record<ScrollRectWithTreshold>("Game.UI.ScrollRectWithTreshold", kModule)
        .Base<Runtime::UI::ScrollRect>()
        .Field("moveTreshold", &ScrollRectWithTreshold::moveTreshold);
}

// Each name has to equal the one in `RegisterUiComponentTypes`, letter for letter, and stand
// beside the same class. A new component needs a line in both functions, unless it is a modal,
// which belongs in `ForEachModal`.
void RegisterUiTemplateComponents(TemplateLoader& loader) {
    loader.RegisterComponent<GameInput>("Game.UI.GameInput");
    loader.RegisterComponent<GameplayHud>("Game.UI.GameplayHud");
    loader.RegisterComponent<UITarget>("Game.UI.UITarget");
    loader.RegisterComponent<UIBossTarget>("Game.UI.UIBossTarget");
    loader.RegisterComponent<UIGrenadeTarget>("Game.UI.UIGrenadeTarget");
    loader.RegisterComponent<WeaponSlotButton>("Game.UI.WeaponSlotButton");
    loader.RegisterComponent<CustomButton>("Game.UI.CustomButton");
    loader.RegisterComponent<BumpAnimation>("Game.UI.BumpAnimation");
    loader.RegisterComponent<EmbeddedSquareAdPlayer>("Game.UI.EmbeddedSquareAdPlayer");
    loader.RegisterComponent<MenuHud>("Game.UI.MenuHud");
    loader.RegisterComponent<SettingsWindow>("Game.UI.SettingsWindow");
    loader.RegisterComponent<TopBarHud>("Game.UI.TopBarHud");
    loader.RegisterComponent<NewCarUnlockedHud>("Game.UI.NewCarUnlockedHud");
    loader.RegisterComponent<UpgradeButton>("Game.UI.UpgradeButton");
    loader.RegisterComponent<WorldProgress>("Game.UI.WorldProgress");
    loader.RegisterComponent<WorldProgressElement>("Game.UI.WorldProgressElement");
    loader.RegisterComponent<VehicleStats>("Game.UI.VehicleStats");
    loader.RegisterComponent<RevolverMiniGame>("Game.UI.RevolverMiniGame");
    loader.RegisterComponent<PointerMiniGame>("Game.UI.PointerMiniGame");
    loader.RegisterComponent<UnlockCarPanel>("Game.UI.UnlockCarPanel");
    loader.RegisterComponent<ResultWindow>("Game.UI.ResultWindow");
    // Walks the same list as the recording above, so a modal's name is written only once.
    ForEachModal([&loader]<typename M>(const char* name) { loader.RegisterComponent<M>(name); });
    loader.RegisterComponent<ChangeCarWindow>("Game.UI.ChangeCarWindow");
    loader.RegisterComponent<CarEntry>("Game.UI.CarEntry");
    loader.RegisterComponent<LanguageSelectionWindow>("Game.UI.LanguageSelectionWindow");
    loader.RegisterComponent<LocaleButton>("Game.UI.LocaleButton");
    loader.RegisterComponent<Runtime::UI::RectMask2D>("Runtime.UI.RectMask2D");
    loader.RegisterComponent<Runtime::UI::ScrollRect>("Runtime.UI.ScrollRect");
    loader.RegisterComponent<ScrollRectWithTreshold>("Game.UI.ScrollRectWithTreshold");
}

} // namespace Game::UI
