#pragma once

#include "core/Core.h"
#include "core/facade/ILocalizationService.h"
#include "game/ui/UIController.h"
#include "localization/LocalizationTypes.h"
#include "runtime/platform/Resources.h"
#include "runtime/platform/UrlOpener.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDriver.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace GameTesting {

// The text of the object `"key": {...}` of a JSON document (strings are skipped while the braces
// are matched, so "{0}" in a translation does not count); empty when the key is not there.
inline std::string JsonObjectText(const std::string& document, const std::string& key) {
    const auto at = document.find("\"" + key + "\"");
    const auto open = at == std::string::npos ? std::string::npos : document.find('{', at);
    if (open == std::string::npos)
        return {};
    int depth = 0;
    bool inString = false;
    for (std::size_t i = open; i < document.size(); ++i) {
        const char c = document[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return document.substr(open, i - open + 1);
        }
    }
    return {};
}

// The shipped languages and translations, the addresses of the policy pages and the support page
// beside the small game's configuration.
inline std::string WindowsDocument() {
    std::ifstream file(std::string(ROVANTO_RESOURCES_DIR) + "/Core/config.json", std::ios::binary);
    const std::string shipped{std::istreambuf_iterator<char>(file), {}};
    std::string document = kDocument;
    document.pop_back();
    document += R"(, "localization": )" + JsonObjectText(shipped, "localization") +
                R"(, "core_applicationMetadata": {"privacyPolicyUrl": "https://rovanto.example/privacy",
                     "termsOfServiceUrl": "https://rovanto.example/terms"},
                   "game": {"supportPageUrl": "https://support.rovanto.example/help"}})";
    return document;
}

// Seven vehicles: "car1" owned at start; "car2" and "car3" the level track; "rent" a rental of
// 2 hours; "gold" premium ("vehicle_gold", an eighth more coins); "social" the login's vehicle;
// "timed" on the timed track.
inline Game::GameContent GarageContent() {
    auto content = SmallContent();
    auto player = std::make_shared<Game::PlayerConfig>(*content.playerConfig);
    player->playerVehicles.resize(1);
    for (const char* id : {"car2", "car3", "rent", "gold", "social", "timed"}) {
        Game::PlayerVehicleData vehicle = player->playerVehicles[0];
        vehicle.vehicleId = id;
        vehicle.vehicleName = std::string("name_") + id;
        player->playerVehicles.push_back(vehicle);
    }
    player->playerVehicles[4].iapKey = "vehicle_gold";
    player->playerVehicles[4].extraCash = 0.125f;
    player->playerVehicles[4].extraLabelText = "vehicle_label_extra_cash";
    player->levelUnlockableVehicles = {"car2", "car3"};
    player->timeUnlockableVehicles = {"timed"};
    player->rentVehicles = {"rent"};
    player->iapUnlockableVehicles = {"gold"};
    player->fbLoginVehicle = "social";
    content.playerConfig = player;
    return content;
}

// The started small game with the shipped languages, its interface laid out on a phone's screen
// and driven by path ("SettingsWindow/Sound" below "Canvas").
class WindowsGame {
public:
    explicit WindowsGame(Game::GameContent content = SmallContent()) : game(std::move(content)) {
        static const bool registered = [] {
            Velmora::Localization::RegisterLocalizationTypes(Velmora::TypeRegistry::Global());
            return true;
        }();
        (void)registered;
        WriteDocument();
        Runtime::UrlOpener::Current().ClearRecorded();
    }
    ~WindowsGame() { Runtime::UrlOpener::Current().ClearRecorded(); }

    void WriteDocument() {
        std::ofstream(Runtime::CurrentResources().Root() / "Core" / "config.json", std::ios::binary)
            << WindowsDocument();
    }
    bool Start() {
        if (!game.Start())
            return false;
        ui = game.Controller()->uiController;
        driver.emplace(*game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
        (void)Runtime::UI::Canvas::LayoutAll(game.host->world(), {1080.0f, 1920.0f});
        return true;
    }
    void Restart() {
        driver.reset();
        game.Restart();
    }
    void Frames(int count) { game.host->RunFrames(count); }
    testing::AssertionResult Click(const std::string& path) {
        const auto clicked = driver->Click("Canvas/" + path);
        Frames(1);
        if (clicked)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << path << ": " << clicked.message;
    }
    [[nodiscard]] bool Visible(const std::string& path) const { return driver->IsVisible("Canvas/" + path); }
    [[nodiscard]] std::optional<std::string> Shown(const std::string& path) const {
        return driver->ShownText("Canvas/" + path);
    }
    [[nodiscard]] Game::SaveData& Save() const { return game.Save(); }
    [[nodiscard]] static std::string ActiveLanguage() {
        auto* service = Velmora::Core::Localization();
        const auto active = service != nullptr ? service->ActiveLanguage() : nullptr;
        return active ? active->Name() : std::string();
    }

    GameFixture game;
    Game::UI::UIController* ui = nullptr;
    std::optional<Runtime::UI::UiDriver> driver;
};

} // namespace GameTesting
