/*
 * Draws simulated adverts on overlay canvases in the current world: a panel with a close button,
 * and a banner strip. One reference per advert to its root object serves both to destroy it and to
 * tell whether it is shown, so no separate flag can disagree with the screen. Neither the
 * countdown nor the close button removes the panel by itself; that takes HideAdvert or another
 * ShowAdvert.
 */
#include "plugins/ironsource/SimulatedAdvertViews.h"

#include "plugins/support/OverlayUi.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <cmath>

namespace NativePlugins {

using namespace Runtime::UI;

namespace {

void Destroy(Runtime::Ref<Runtime::GameObject>& object) {
    if (auto* live = object.Get())
        live->world().Destroy(*live);
    object = {};
}

// Rounds up, so 4.2 reads "5" and "0" appears only once the time has run out; the max keeps an
// overrun from reading as a negative number.
std::string Seconds(double remaining) {
    return std::to_string(static_cast<int>(std::ceil(std::max(0.0, remaining))));
}

} // namespace

void AdvertCountdown::Update() {
    // Unscaled time keeps the count running while the game's time scale is zero. Reaching zero
    // triggers nothing here, so whoever set the time must also hide the panel.
    remaining -= Runtime::Time::unscaledDeltaTime();
    if (auto* text = label.Get())
        text->text = Seconds(remaining);
}

void SimulatedAdvertViews::ShowAdvert(const std::string& kind, const std::string& placement,
                                      std::optional<double> seconds, std::function<void()> closed) {
    // The old panel goes first, even when no world exists to draw a new one, so at most one is up.
    // Its `closed` is dropped without being run.
    HideAdvert();
    auto* world = Runtime::World::TryCurrent();
    if (world == nullptr)
        return;
    auto& root = CreateOverlay(*world, AdvertObjectName, AdvertSortingOrder, 0.85f);
    advert_ = Runtime::Ref<Runtime::GameObject>(&root);
    const bool rewarded = kind == "Rewarded video";
    auto& panel = CreateUiObject(root, "Panel");
    RectOf(panel).layout = {{0.05f, 0.1f}, {0.95f, 0.9f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    panel.AddComponent<Image>().colour =
        rewarded ? glm::vec4{0.45f, 0.2f, 0.75f, 1.0f} : glm::vec4{0.95f, 0.55f, 0.1f, 1.0f};
    const glm::vec4 white{1, 1, 1, 1};
    AddOverlayLabel(panel, "Kind", kind, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -120}, {-40, 80}}, 48, white);
    AddOverlayLabel(panel, "Placement", placement, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -220}, {-40, 60}}, 32, white);
    auto& countdown = AddOverlayLabel(panel, "Countdown", seconds ? Seconds(*seconds) : std::string(),
                                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 200}}, 120, white);
    if (seconds) {
        // The timer sits on the root, so it is destroyed together with the label it writes to.
        auto& timer = root.AddComponent<AdvertCountdown>();
        timer.remaining = *seconds;
        timer.label = Runtime::Ref<Text>(&countdown);
    }
    auto& close = CreateUiObject(panel, "Close");
    RectOf(close).layout = {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {90, 90}};
    close.AddComponent<Image>().colour = {0.1f, 0.1f, 0.12f, 0.9f};
    // This handler is the one place that runs `closed`; HideAdvert does not, so hiding the panel
    // from code reports no close.
    auto& button = close.AddComponent<Button>();
    (void)button.onClick.Add([closed = std::move(closed)] {
        if (closed)
            closed();
    });
    AddOverlayLabel(close, "Label", "X", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, 44, white);
}

void SimulatedAdvertViews::HideAdvert() { Destroy(advert_); }

bool SimulatedAdvertViews::AdvertShown() const { return advert_.Get() != nullptr; }

void SimulatedAdvertViews::ShowBanner() {
    if (banner_.Get() != nullptr)
        return;
    auto* world = Runtime::World::TryCurrent();
    if (world == nullptr)
        return;
    // A canvas of its own without the overlay's shade: the game below the strip stays touchable.
    auto& root = CreateOverlayCanvas(*world, BannerObjectName, BannerSortingOrder);
    auto& strip = CreateUiObject(root, "Strip");
    RectOf(strip).layout = {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100}};
    strip.AddComponent<Image>().colour = {0.1f, 0.55f, 0.85f, 1.0f};
    AddOverlayLabel(strip, "Label", "Banner advert", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, 32,
                    {1, 1, 1, 1});
    banner_ = Runtime::Ref<Runtime::GameObject>(&root);
}

void SimulatedAdvertViews::HideBanner() { Destroy(banner_); }

bool SimulatedAdvertViews::BannerShown() const { return banner_.Get() != nullptr; }

} // namespace NativePlugins
