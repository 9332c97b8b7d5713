#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/platform/Device.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/EventHandlers.h"
#include "runtime/ui/ScrollRect.h"
#include "runtime/ui/UiBehaviour.h"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace Runtime::UI {
class Canvas;
class CanvasGroup;
class Image;
class Text;
}

// Small reusable pieces of the interface: an attention pulse, the canvas scaler and safe-area
// panels, scroll views that wait for a real drag, nested and paged scroll views, a list that
// hides what is scrolled away, and the developer's frame-rate readout.
namespace Game::UI {

// A periodic pulse: one bump cycle is 2.8 s (wait 1 s, grow to `endScale` in 0.3 s, settle back
// in 1.5 s). The loop first waits `startDelay` cycles, then bumps once every 1 + `interval`
// cycles, so bumps with delays 0, 1, 2 and interval n - 1 take turns.
class BumpAnimation final : public Runtime::Cloneable<BumpAnimation> {
public:
    static constexpr float kCycleSeconds = 2.8f;

    bool autoStart = false;
    float startDelay = 0.0f;
    float interval = 0.0f;
    glm::vec2 startScale{1.0f, 1.0f};
    glm::vec2 endScale{1.5f, 1.5f};

    BumpAnimation() = default;
    BumpAnimation(const BumpAnimation& other);

    void StartAnimation();
    void ClearSequences();
    [[nodiscard]] bool IsRunning() const { return sequence_ || startSequence_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StartLoop();
    std::shared_ptr<Runtime::Sequence> sequence_;
    std::shared_ptr<Runtime::Sequence> startSequence_;
    bool awake_ = false;
};

// Keeps the canvas's reference resolution on the reference's short side, its long side stretched
// to the screen's aspect. A screen of no size changes nothing.
class GameCanvasScaler final : public Runtime::Cloneable<GameCanvasScaler> {
public:
    Runtime::UI::Canvas* canvasScaler = nullptr;
    glm::vec2 referenceResolution{1080.0f, 1920.0f};

    void ApplySafeArea();

protected:
    void Update() override { ApplySafeArea(); }

private:
    Runtime::ScreenRect lastSafeArea_{};
    glm::ivec2 lastScreenSize_{0, 0};
};

// Fits its own rectangle into the screen's safe area (the part no notch covers).
class SafeArea final : public Runtime::Cloneable<SafeArea> {
public:
    bool ConformX = true;
    bool ConformY = true;

    void Refresh();
    void ApplySafeArea(const Runtime::ScreenRect& area);
    [[nodiscard]] const Runtime::ScreenRect& LastSafeArea() const { return lastSafeArea_; }

protected:
    void Awake() override;
    void Update() override { Refresh(); }

private:
    Runtime::UI::RectTransform* panel_ = nullptr;
    Runtime::ScreenRect lastSafeArea_{};
    glm::ivec2 lastScreenSize_{0, 0};
};

// What a scroll view tells the elements inside it when it starts scrolling.
class IBeginScrollHandler {
public:
    virtual ~IBeginScrollHandler() = default;
    virtual void OnBeginScrollHandler() = 0;
};

// A scroll view that moves only once the finger has gone more than `moveTreshold` along its
// scroll axis from the press; then it scrolls from there and tells its handlers once.
class ScrollRectWithTreshold : public Runtime::Cloneable<ScrollRectWithTreshold, Runtime::UI::ScrollRect> {
public:
    float moveTreshold = 10.0f;
    std::vector<IBeginScrollHandler*> childsBeginScrollHandlers;

    ScrollRectWithTreshold() = default;
    ScrollRectWithTreshold(const ScrollRectWithTreshold& other);

    [[nodiscard]] bool Dragging() const { return dragging_; }

    virtual void CacheHandlers();
    void RegisterBeginScrollHandler(IBeginScrollHandler* handler);
    void NotifyBeginScroll();

    void OnBeginDrag(Runtime::UI::PointerEventData& event) override;
    void OnDrag(Runtime::UI::PointerEventData& event) override;
    void OnEndDrag(Runtime::UI::PointerEventData& event) override;
    [[nodiscard]] std::string_view TypeName() const override { return "ScrollRectWithTreshold"; }

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool dragging_ = false;
    std::optional<Runtime::UI::PointerEventData> lastDrag_;
};

// A scroll view inside another: a drag across its own direction goes to the outer view.
class NestedScrollRect final : public Runtime::Cloneable<NestedScrollRect, ScrollRectWithTreshold> {
public:
    Runtime::UI::IBeginDragHandler* parentBeginDragHandler = nullptr;
    Runtime::UI::IDragHandler* parentDragHandler = nullptr;
    Runtime::UI::IEndDragHandler* parentEndDragHandler = nullptr;
    bool notiftParents = false;
    bool canNotify = false;

    NestedScrollRect() = default;
    NestedScrollRect(const NestedScrollRect& other) : Cloneable(other) {}

    void CacheHandlers() override;
    void RegisterParentHandler(Runtime::GameObject& parent);

    void OnBeginDrag(Runtime::UI::PointerEventData& event) override;
    void OnDrag(Runtime::UI::PointerEventData& event) override;
    void OnEndDrag(Runtime::UI::PointerEventData& event) override;
    [[nodiscard]] std::string_view TypeName() const override { return "NestedScrollRect"; }

protected:
    void OnDisable() override;
    void OnDestroy() override;
};

// A paged scroll view: the content's children are pages of the view's size, laid out along its
// scroll axis; a release snaps to the nearest page, a fast swipe to the next or previous one.
class ScrollSnapRect final : public Runtime::Cloneable<ScrollSnapRect, ScrollRectWithTreshold> {
public:
    Runtime::UI::ScrollRect* buttonsHightligth = nullptr;
    int startingPage = 0;
    float fastSwipeThresholdTime = 0.3f;
    int fastSwipeThresholdDistance = 100;
    int fastSwipeThresholdMaxLimit = 10000;
    float decelerationSnapRate = 10.0f;
    // The page size; zero: the view's own size once laid out.
    glm::vec2 pageSize{0.0f};
    std::vector<Runtime::UI::Image*> pageSelectionImages;

    Runtime::Event<int> PageChanged;

    ScrollSnapRect() = default;
    ScrollSnapRect(const ScrollSnapRect& other);

    void ExternalInitialize();
    void Initialize();
    void SetPage(int page);
    void LerpToPage(int page);
    void NextScreen();
    void PreviousScreen();
    [[nodiscard]] int GetNearestPage() const;

    [[nodiscard]] int PageCount() const { return static_cast<int>(pagePositions_.size()); }
    [[nodiscard]] int CurrentPage() const { return currentPage_; }
    [[nodiscard]] bool IsSnapping() const { return lerp_; }
    [[nodiscard]] const std::vector<glm::vec2>& PagePositions() const { return pagePositions_; }
    // One frame of snapping, over `seconds` of real time; the frame's Update.
    void Step(float seconds);

    void OnDrag(Runtime::UI::PointerEventData& event) override;
    void OnEndDrag(Runtime::UI::PointerEventData& event) override;
    [[nodiscard]] std::string_view TypeName() const override { return "ScrollSnapRect"; }

protected:
    void Start() override;
    void Update() override;

private:
    [[nodiscard]] glm::vec2 ContentPosition() const;
    [[nodiscard]] int ClampPage(int page) const;
    void SetPageSelection(int page);
    void Select(int page);

    std::vector<glm::vec2> pagePositions_;
    glm::vec2 lerpTo_{0.0f};
    glm::vec2 startPosition_{0.0f};
    double timeStamp_ = 0.0;
    int currentPage_ = 0;
    bool lerp_ = false;
    bool gestureStarted_ = false;
    bool initialized_ = false;
};

// Hides list entries scrolled out of view: entry i shows (group alpha 1) while its bottom marker
// is below `bottomMargin` and its top marker above `topMargin`, both as screen heights of the
// markers' centres; otherwise its alpha is 0.
class ScrollVisibilityDisabler final : public Runtime::Cloneable<ScrollVisibilityDisabler> {
public:
    float topMargin = -5.0f;
    float bottomMargin = 6.0f;

    void AddContent(Runtime::UI::RectTransform& bottom, Runtime::UI::RectTransform& top,
                    Runtime::UI::CanvasGroup& canvasGroup);
    void Refresh();

protected:
    void Update() override { Refresh(); }

private:
    std::vector<Runtime::Ref<Runtime::UI::RectTransform>> bottomTransforms_;
    std::vector<Runtime::Ref<Runtime::UI::RectTransform>> topTransforms_;
    std::vector<Runtime::Ref<Runtime::UI::CanvasGroup>> contentCanvasGroups_;
};

// The frame rate now and on average, refreshed every `hudRefreshRate` seconds of real time.
class DebugHud final : public Runtime::Cloneable<DebugHud> {
public:
    Runtime::UI::Text* fpsText = nullptr;
    float hudRefreshRate = 1.0f;

    DebugHud() = default;
    DebugHud(const DebugHud& other) : Cloneable(other), hudRefreshRate(other.hudRefreshRate) {}

    // What the readout shows for these times.
    [[nodiscard]] static std::string Readout(float unscaledFrameTime, std::int64_t frameCount, double gameTime);

protected:
    void Update() override;

private:
    double timer_ = 0.0;
};

} // namespace Game::UI
