#pragma once

#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <optional>
#include <string>
#include <vector>

namespace Runtime {
class GameObject;
struct PointerEvent;
} // namespace Runtime

namespace Tarnwick::Oxbrel {

// The hidden tester overlay: while it exists every advert event of the SDK is written to the log
// as "TestQVSDK :: " and the event's name. A panel of test buttons (adverts, the banner, the
// mediation SDK's checks, an analytics event, a remote fetch, a test crash, leave) shows once the
// tester touches the screen's corners in the configured order ("TL;TR;BL;BR;" style, the local
// setting "tester_gui_sequence"); a touch elsewhere starts the order again. The panel leaves the
// bottom of the screen free, where the banner strip is, and lies under full-screen adverts. Main
// thread.
class TesterGUI final : public Runtime::Cloneable<TesterGUI> {
public:
    static constexpr const char* SequenceSetting = "tester_gui_sequence";
    static constexpr const char* OverlayName = "TesterOverlay";
    static constexpr const char* RewardedPlacement = "DefaultRewardedVideo";
    static constexpr const char* InterstitialPlacement = "DefaultInterstitial";
    static constexpr const char* TestCrashMessage = "This is a test crash, ignore.";
    static constexpr int SortingOrder = 30100;
    // How far from a corner a touch counts as that corner, as a share of each screen side.
    static constexpr float CornerShare = 0.15f;

    TesterGUI() = default;
    TesterGUI(const TesterGUI& other);

    // Reads and checks the unlock sequence (logging why it cannot unlock), starts listening.
    void Initialize(const std::string& sequence);
    void OnDestroy() override;

    [[nodiscard]] bool Unlocked() const { return unlocked_; }
    [[nodiscard]] const std::optional<std::string>& Sequence() const { return sequence_; }
    // The sequence as the tester's setting reads: a missing final ";" added; none when it is empty
    // or not made of corner codes.
    [[nodiscard]] static std::optional<std::string> ReadSequence(const std::string& text, std::string& problem);

    void Unlock();
    void Lock();

private:
    void OnPointer(const Runtime::PointerEvent& event);
    void BuildPanel();
    void ShowPanel(bool shown);

    std::optional<std::string> sequence_;
    std::string entered_;
    bool unlocked_ = false;
    Runtime::Ref<Runtime::GameObject> overlay_;
    std::vector<Runtime::ScopedConnection> connections_;
};

} // namespace Tarnwick::Oxbrel
