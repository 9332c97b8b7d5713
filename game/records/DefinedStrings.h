/*
 * Gathers string constants in one struct, so code that writes a value and code that reads it can
 * share one spelling. The text is what has to match the outside data: a constant can be renamed
 * freely, while changing its text points to a different entry. As these are `const char*`, `==`
 * between two of them compares addresses, so compare them through a string or string view.
 */
#pragma once

namespace Game {

// Keys of stored properties, remote parameters and a few fixed texts. The default of a remote
// parameter is passed by the code that reads it.
struct DefinedStrings {
    static constexpr const char* NumberFormat = "D0";
    // Upper case matters wherever the text is compared exactly: "true" is a different string.
    static constexpr const char* TrueValue = "TRUE";
    static constexpr const char* FalseValue = "FALSE";

    static constexpr const char* BannersActive = "banners_active";
    static constexpr const char* InterstitialActive = "interstitial_active";
    static constexpr const char* InterstitialFreqSeconds = "interstitial_freq_seconds";
    static constexpr const char* InterstitialFreqLevels = "interstitial_freq_levels";
    static constexpr const char* InterstitialFreqVideoReset = "interstitial_freq_video_reset";
    static constexpr const char* GameAdsStartsAfterLevel = "game_ads_starts_after_level";
    static constexpr const char* RateUsActive = "rate_us_active";
    static constexpr const char* RateUsNormal = "rate_us_normal";
    static constexpr const char* ReviewMode = "review_mode";
    static constexpr const char* RateUsPopupStartsAfterLevel = "rate_us_popup_starts_after_level";
    static constexpr const char* RateUsPopupInterval = "rate_us_popup_interval";
    static constexpr const char* RateUsPopupMaxPerSession = "rate_us_popup_max_per_session";
    static constexpr const char* NoAdsPopupStartsAfterLevel = "no_ads_popup_starts_after_level";
    static constexpr const char* NoAdsPopupInterval = "no_ads_popup_interval";
    static constexpr const char* NoAdsButtonEnabled = "no_ads_button_enabled";
    static constexpr const char* FakeInterstitialsActive = "fake_interstitials_active";
    static constexpr const char* NoAdsPopupMaxPerSession = "no_ads_popup_max_per_session";
    static constexpr const char* ContinuesPerLevel = "continues_per_level";
    static constexpr const char* maxAmountOfLevelsToCheckpoint = "max_amount_of_levels_to_checkpoint";
    // The remote key is spelt this way on the configuration server.
    static constexpr const char* DodgeMechanicFromLevel = "dodge_mechaic_from_level";
    static constexpr const char* InterstitialsMidLevel = "interstitial_mid_level";
    static constexpr const char* VuxoActive = "vuxo_active";
    // The constant says "Notifications" but the key says "notification"; copy the key, not the
    // name, when setting up the parameter.
    static constexpr const char* NotificationsAskLevel = "notification_ask_level";
    static constexpr const char* UpgradeHintAfterLoses = "show_upgrade_hint_after_loses";
    // This key is the beginning of the next one, so the two are told apart only by an exact match,
    // not by a prefix search.
    static constexpr const char* FbLoginTest = "fb_login_test";
    static constexpr const char* FbLoginTestEnabled = "fb_login_test_enabled";

    // These three name data already stored on players' devices; with another text, existing data
    // would no longer be found under the key.
    static constexpr const char* saveDataKey = "Game-SaveData4";
    static constexpr const char* lastOnlineDataKey = "Game-LastOnlineTime";
    static constexpr const char* offlineEarningsDataKey = "Game-OfflineEarnings";

    static constexpr const char* BurnEffectValue = "Burn";
    static constexpr const char* ElectricEffectValue = "Electric";
};

} // namespace Game
