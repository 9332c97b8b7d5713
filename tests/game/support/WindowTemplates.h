/*
 * Reads a fixed list of window templates from the resources folder and registers each one's text
 * with a loader, so that a fixture gets these windows without registering the whole folder.
 */
#pragma once

#include "game/templates/TemplateLoader.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace GameTesting {

// The shipped windows laid out by templates, registered in every game fixture as the game does.
inline constexpr const char* kWindowTemplates[] = {
    "Prefabs/UI/ShopWindow",  "Prefabs/UI/VehicleOfferWindow",     "Prefabs/UI/MissionsWindow",
    "Prefabs/UI/MenuHud",     "Prefabs/UI/TopBar",                 "Prefabs/UI/NewCarUnlockedHud",
    "Prefabs/UI/VehicleStats", "Prefabs/UI/SettingsWindow",          "Prefabs/UI/ChangeCarWindow",
    "Prefabs/UI/CarEntry",     "Prefabs/UI/LanguageSelectionWindow", "Prefabs/UI/LocaleButton",
    "Prefabs/UI/NoAdsModal",   "Prefabs/UI/FakeInterstitialModal",   "Prefabs/UI/RateUsModal",
    "Prefabs/UI/PauseModal",   "Prefabs/UI/IdfaModal",               "Prefabs/UI/OfflineEarningsModal",
    "Prefabs/UI/FbLoginModal", "Prefabs/UI/FreeRewardedVideoModal",  "Prefabs/UI/MessageModal",
    "Prefabs/UI/WorldProgress"};

// Each path serves twice: with `.json` added it finds the file under the resources folder, and
// bare it is the key the template is registered under.
inline void RegisterWindowTemplates(Game::TemplateLoader& loader) {
    const std::filesystem::path root(ROVANTO_RESOURCES_DIR);
    for (const char* path : kWindowTemplates) {
        std::ifstream in(root / (std::string(path) + ".json"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A missing or empty file leaves the buffer empty and is passed over without a message.
        if (!text.str().empty())
            loader.RegisterText(path, text.str());
    }
}

} // namespace GameTesting
