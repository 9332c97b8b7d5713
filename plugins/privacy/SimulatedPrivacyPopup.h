#pragma once

#include "plugins/privacy/PrivacyPopup.h"

#include "runtime/objects/Ref.h"

#include <cstdint>

namespace Runtime {
class GameObject;
}

namespace NativePlugins {

// The pop-up drawn on a canvas of its own above everything: a dimmed screen, a panel with the
// title, text and link labels, and the button "PrivacyPopup/Accept". It closes on a click of that
// button, or when the scripted answer of "ShowTosAndPrivacyPolicyPopup" comes (by default after
// 2 s headless, never in a window), then sends the close message. A second show while one is open
// replaces its texts, as the native dialog does. Configured to pause the engine, it holds game time
// still for as long as its canvas lives (`EnginePause`), so a quit with the pop-up up resumes too.
class SimulatedPrivacyPopup final : public IPrivacyPopup {
public:
    static constexpr const char* CanvasObjectName = "PrivacyPopup";
    static constexpr int SortingOrder = 30000;

    ~SimulatedPrivacyPopup() override;

    void ConfigureTosAndPrivacyPolicyPopup(bool pauseEngine) override;
    void ShowTosAndPrivacyPolicyPopup(const std::string& title, const std::string& description,
                                      const std::string& tosButton, const std::string& ppButton,
                                      const std::string& acknowledgeButton, const std::string& tosUrl,
                                      const std::string& ppUrl, const std::string& cancelMessage) override;

    [[nodiscard]] bool IsOpen() const;
    // Closes as the accept button does (a no-op when nothing is open).
    void Accept();

private:
    void Build(const std::string& title, const std::string& description, const std::string& tosButton,
               const std::string& ppButton, const std::string& acknowledgeButton);
    void Close(const char* how);

    Runtime::Ref<Runtime::GameObject> canvas_;
    bool pauseEngine_ = true;
    std::uint64_t showing_ = 0; // a scripted close meant for an earlier showing is ignored
};

} // namespace NativePlugins
