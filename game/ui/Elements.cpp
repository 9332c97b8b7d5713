/*
 * Holds the moving parts of the interface: a looping bump, fitting to the screen and its safe
 * area, three scroll views built on one another, fading of list items, and a frame rate readout.
 * The scroll views share one drag path: the base waits for a threshold before it scrolls and tells
 * its listeners, the nested view first decides whether the drag belongs to it or to a parent, and
 * the paged view turns the end of a drag into a slide that Step carries out frame by frame. Parts
 * that follow the screen remember the last values applied and do nothing until these change.
 */
#include "game/ui/Elements.h"

#include "core/logging/Log.h"
#include "game/ui/UiTweens.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game::UI {

using Runtime::UI::PointerEventData;

// --- Bump ------------------------------------------------------------------------------------------

BumpAnimation::BumpAnimation(const BumpAnimation& other)
    : Cloneable(other), autoStart(other.autoStart), startDelay(other.startDelay), interval(other.interval),
      startScale(other.startScale), endScale(other.endScale) {}

void BumpAnimation::Awake() {
    awake_ = true;
    if (autoStart)
        StartAnimation();
}

// Restarts a bump that OnDisable cleared. The `awake_` test leaves the first start to Awake, and
// the IsRunning test keeps a running bump from being started over.
void BumpAnimation::OnEnable() {
    if (awake_ && autoStart && !IsRunning())
        StartAnimation();
}

void BumpAnimation::OnDisable() { ClearSequences(); }
void BumpAnimation::OnDestroy() { ClearSequences(); }

void BumpAnimation::StartAnimation() {
    ClearSequences();
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (engine == nullptr)
        return;
    startSequence_ = engine->CreateSequence();
    // The delay runs once, in a sequence of its own; StartLoop then repeats without it.
    startSequence_->AppendInterval(startDelay * kCycleSeconds).AppendCallback([this] { StartLoop(); });
}

void BumpAnimation::StartLoop() {
    auto& rect = Runtime::UI::RectOf(gameObject());
    rect.scale = startScale;
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (engine == nullptr)
        return;
    sequence_ = engine->CreateSequence();
    auto grow = TweenUiScale(rect, endScale, 0.3f);
    auto settle = TweenUiScale(rect, startScale, 1.5f);
    grow->SetEase(Runtime::Ease::OutCubic);
    settle->SetEase(Runtime::Ease::OutElastic);
    // Each cycle is a new sequence, so its tweens take their start values afresh.
    sequence_->AppendInterval(1.0f).Append(grow).Append(settle).AppendInterval(interval * kCycleSeconds);
    // One cycle lasts 1 s of rest, 0.3 s of growth, 1.5 s of settling and then the interval.
    // Completion calls StartLoop again, so the loop goes on until ClearSequences kills it.
    sequence_->OnComplete([this] { StartLoop(); });
}

// The callbacks hold a plain `this`, so both sequences have to be killed before the object goes.
// The scale returns to `startScale`, or a bump stopped halfway would stay enlarged. GetComponent
// is used because the rectangle may be absent.
void BumpAnimation::ClearSequences() {
    for (auto* sequence : {&sequence_, &startSequence_})
        if (*sequence) {
            (*sequence)->Kill();
            sequence->reset();
        }
    if (auto* rect = gameObject().GetComponent<Runtime::UI::RectTransform>())
        rect->scale = startScale;
}

// --- Canvas scaler and safe area -------------------------------------------------------------------

void GameCanvasScaler::ApplySafeArea() {
    const auto& device = Runtime::CurrentDevice();
    const glm::ivec2 screen{device.screenWidth, device.screenHeight};
    if (screen.x <= 0 || screen.y <= 0 || canvasScaler == nullptr)
        return;
    // The safe area serves only to notice a change; the sums below use the screen size alone. A
    // new `referenceResolution` on an unchanged device therefore waits for the next change of
    // either.
    if (device.safeArea == lastSafeArea_ && screen == lastScreenSize_)
        return;
    lastSafeArea_ = device.safeArea;
    lastScreenSize_ = screen;
    const float width = static_cast<float>(screen.x);
    const float height = static_cast<float>(screen.y);
    const float a = width / height;
    const float r = referenceResolution.x / referenceResolution.y;
    const float s = std::min(width, height) / std::max(width, height);
    // Only a screen longer than the reference in its own direction stretches the long side. With a
    // 1080x1920 reference, a 1080x2400 screen has a = 0.45 below r = 0.5625, and s = 0.45 gives
    // 1080 / 0.45 = 2400, so the canvas becomes 1080x2400. Other shapes, square ones included,
    // keep the reference as it is.
    if (screen.x > screen.y && a > r)
        canvasScaler->referenceResolution = {referenceResolution.y / s, referenceResolution.y};
    else if (screen.x < screen.y && a < r)
        canvasScaler->referenceResolution = {referenceResolution.x, referenceResolution.x / s};
    else
        canvasScaler->referenceResolution = referenceResolution;
}

void SafeArea::Awake() {
    panel_ = gameObject().GetComponent<Runtime::UI::RectTransform>();
    if (panel_ == nullptr) {
        Velmora::Log::Error("The safe area cannot be applied: '" + gameObject().name() + "' has no rectangle.");
        // Without a rectangle the whole game object is destroyed, not just this component.
        gameObject().world().Destroy(gameObject());
        return;
    }
    Refresh();
}

void SafeArea::Refresh() {
    if (panel_ == nullptr)
        return;
    const auto& device = Runtime::CurrentDevice();
    const auto& area = device.safeArea;
    // An empty area would collapse the panel, so the anchors last set stay in place.
    if (area.width <= 0.0f || area.height <= 0.0f)
        return;
    const glm::ivec2 screen{device.screenWidth, device.screenHeight};
    if (screen.x <= 0 || screen.y <= 0 || (area == lastSafeArea_ && screen == lastScreenSize_))
        return;
    lastScreenSize_ = screen;
    ApplySafeArea(area);
}

void SafeArea::ApplySafeArea(const Runtime::ScreenRect& area) {
    lastSafeArea_ = area;
    if (panel_ == nullptr)
        return;
    const auto& device = Runtime::CurrentDevice();
    const float width = static_cast<float>(device.screenWidth);
    const float height = static_cast<float>(device.screenHeight);
    if (width <= 0.0f || height <= 0.0f)
        return;
    Runtime::ScreenRect r = area;
    // An axis that does not conform takes the full screen, so its anchors become 0 and 1.
    if (!ConformX) {
        r.x = 0.0f;
        r.width = width;
    }
    if (!ConformY) {
        r.y = 0.0f;
        r.height = height;
    }
    // Anchors are shares of the screen. On a 1000x2000 screen, an area with y = 100 and height
    // 1800 gives anchors from 0.05 to 0.95 vertically.
    panel_->layout.anchorMin = {r.x / width, r.y / height};
    panel_->layout.anchorMax = {(r.x + r.width) / width, (r.y + r.height) / height};
}

// --- Scroll view with a threshold ------------------------------------------------------------------

ScrollRectWithTreshold::ScrollRectWithTreshold(const ScrollRectWithTreshold& other)
    : Cloneable(other), moveTreshold(other.moveTreshold) {}

void ScrollRectWithTreshold::Start() { CacheHandlers(); }

void ScrollRectWithTreshold::CacheHandlers() {
    // The search begins one level up, so listeners beside the view are found as well as those
    // inside it.
    Runtime::GameObject* parent = gameObject().parent();
    const Runtime::GameObject& under = parent != nullptr ? *parent : gameObject();
    for (auto* handler : under.GetComponentsInChildren<IBeginScrollHandler>(true))
        RegisterBeginScrollHandler(handler);
}

// Null and repeated handlers are dropped, so CacheHandlers can run again without a listener being
// told twice.
void ScrollRectWithTreshold::RegisterBeginScrollHandler(IBeginScrollHandler* handler) {
    if (handler != nullptr &&
        std::find(childsBeginScrollHandlers.begin(), childsBeginScrollHandlers.end(), handler) ==
            childsBeginScrollHandlers.end())
        childsBeginScrollHandlers.push_back(handler);
}

void ScrollRectWithTreshold::NotifyBeginScroll() {
    // Loops over a copy, because a handler may register another one and so move the list's
    // storage.
    for (auto* handler : std::vector(childsBeginScrollHandlers))
        handler->OnBeginScrollHandler();
}

void ScrollRectWithTreshold::OnBeginDrag(PointerEventData& event) {
    if (!isActiveAndEnabled())
        return;
    ScrollRect::OnBeginDrag(event);
    dragging_ = false;
}

void ScrollRectWithTreshold::OnDrag(PointerEventData& event) {
    if (!isActiveAndEnabled())
        return;
    if (!dragging_) {
        const glm::vec2 moved = glm::abs(event.position - event.pressPosition);
        // A horizontal view looks at x alone, even if it also scrolls vertically; y counts only
        // for a purely vertical view. With a threshold of 10, a move of 10 is still held back and
        // 11 starts the scroll.
        if ((horizontal && moved.x <= moveTreshold) || (!horizontal && vertical && moved.y <= moveTreshold))
            return;
        // The base drag is begun a second time, with the event that crossed the threshold, since
        // the one begun at the press was held back.
        ScrollRect::OnBeginDrag(event);
        dragging_ = true;
        NotifyBeginScroll();
    }
    lastDrag_ = event;
    ScrollRect::OnDrag(event);
}

void ScrollRectWithTreshold::OnEndDrag(PointerEventData& event) {
    if (!isActiveAndEnabled())
        return;
    ScrollRect::OnEndDrag(event);
    dragging_ = false;
}

void ScrollRectWithTreshold::OnDisable() {
    // Once the view is disabled, OnEndDrag returns early, so an open drag has to be closed here
    // with the last event seen. The handler gets a copy, as it may change the event.
    if (dragging_ && lastDrag_) {
        auto last = *lastDrag_;
        ScrollRect::OnEndDrag(last);
    }
    dragging_ = false;
    ScrollRect::OnDisable();
}

void ScrollRectWithTreshold::OnDestroy() {
    childsBeginScrollHandlers.clear();
    lastDrag_.reset();
}

// --- Nested scroll view ----------------------------------------------------------------------------

void NestedScrollRect::CacheHandlers() {
    ScrollRectWithTreshold::CacheHandlers();
    // Starting from the parent keeps the view from finding itself and passing drags back to
    // itself.
    if (Runtime::GameObject* parent = gameObject().parent())
        RegisterParentHandler(*parent);
}

void NestedScrollRect::RegisterParentHandler(Runtime::GameObject& parent) {
    parentBeginDragHandler = parent.GetComponentInParent<Runtime::UI::IBeginDragHandler>(true);
    parentDragHandler = parent.GetComponentInParent<Runtime::UI::IDragHandler>(true);
    parentEndDragHandler = parent.GetComponentInParent<Runtime::UI::IEndDragHandler>(true);
}

// Nothing is begun yet: the owner of the drag is known only once OnDrag sees its direction.
void NestedScrollRect::OnBeginDrag(PointerEventData&) { canNotify = true; }

void NestedScrollRect::OnDrag(PointerEventData& event) {
    lastDrag_ = event;
    if (canNotify) {
        const glm::vec2 moved = glm::abs(event.position - event.pressPosition);
        // The choice is made once per drag, when either axis passes the threshold. In a view that
        // scrolls only vertically, a move of (30, 5) goes to the parents and (5, 30) stays here.
        // An exact diagonal stays here too, as does any drag without a parent drag handler.
        if (moved.x > moveTreshold || moved.y > moveTreshold) {
            canNotify = false;
            const bool acrossHorizontally = moved.x > moved.y && !horizontal;
            const bool acrossVertically = moved.y > moved.x && !vertical;
            notiftParents = (acrossHorizontally || acrossVertically) && parentDragHandler != nullptr;
            if (notiftParents) {
                if (parentBeginDragHandler != nullptr)
                    parentBeginDragHandler->OnBeginDrag(event);
            } else {
                // The begin held back in OnBeginDrag is made up here. The base OnDrag below still
                // applies its own threshold on the scroll axis.
                ScrollRectWithTreshold::OnBeginDrag(event);
            }
        } else {
            return;
        }
    }
    // `notiftParents` is set only when `parentDragHandler` exists, so the pointer needs no further
    // test.
    if (notiftParents)
        parentDragHandler->OnDrag(event);
    else
        ScrollRectWithTreshold::OnDrag(event);
}

void NestedScrollRect::OnEndDrag(PointerEventData& event) {
    if (notiftParents) {
        if (parentEndDragHandler != nullptr)
            parentEndDragHandler->OnEndDrag(event);
    } else {
        ScrollRectWithTreshold::OnEndDrag(event);
    }
    notiftParents = false;
    canNotify = false;
}

void NestedScrollRect::OnDisable() {
    // The parent is told that the drag is over, or it would go on waiting for an end. A drag of
    // the view's own is closed by the base OnDisable.
    if (notiftParents && lastDrag_ && parentEndDragHandler != nullptr) {
        auto last = *lastDrag_;
        parentEndDragHandler->OnEndDrag(last);
        notiftParents = false;
    }
    ScrollRectWithTreshold::OnDisable();
}

void NestedScrollRect::OnDestroy() {
    parentBeginDragHandler = nullptr;
    parentDragHandler = nullptr;
    parentEndDragHandler = nullptr;
    ScrollRectWithTreshold::OnDestroy();
}

// --- Paged scroll view -----------------------------------------------------------------------------

ScrollSnapRect::ScrollSnapRect(const ScrollSnapRect& other)
    : Cloneable(other), startingPage(other.startingPage), fastSwipeThresholdTime(other.fastSwipeThresholdTime),
      fastSwipeThresholdDistance(other.fastSwipeThresholdDistance),
      fastSwipeThresholdMaxLimit(other.fastSwipeThresholdMaxLimit), decelerationSnapRate(other.decelerationSnapRate),
      pageSize(other.pageSize) {}

void ScrollSnapRect::Start() {
    ScrollRectWithTreshold::Start();
    if (!initialized_)
        Initialize();
}

// Unlike Start, this rebuilds the pages each time, which is needed after children are added or
// removed. If it runs before Start, Start leaves the pages alone.
void ScrollSnapRect::ExternalInitialize() { Initialize(); }

// Page i rests where the content has moved i page sizes along the scroll axis.
void ScrollSnapRect::Initialize() {
    initialized_ = true;
    pagePositions_.clear();
    auto* shown = content.Get();
    if (shown == nullptr)
        return;
    glm::vec2 size = pageSize;
    // If either side of `pageSize` is not positive, the view's own rectangle gives both.
    if (size.x <= 0.0f || size.y <= 0.0f) {
        const auto& rect = rectTransform().LocalRectangle();
        size = rect.max - rect.min;
    }
    const int pages = static_cast<int>(shown->gameObject().transform().children().size());
    // One page per child of the content. With pages 800 wide, the x positions are 0, -800 and
    // -1600; vertical pages use positive y instead. The other axis keeps its present value.
    for (int i = 0; i < pages; ++i) {
        const float offset = static_cast<float>(i);
        pagePositions_.push_back(horizontal ? glm::vec2(-offset * size.x, shown->layout.anchoredPosition.y)
                                            : glm::vec2(shown->layout.anchoredPosition.x, offset * size.y));
    }
    if (pages > 0)
        SetPage(startingPage);
}

glm::vec2 ScrollSnapRect::ContentPosition() const {
    const auto* shown = content.Get();
    return shown != nullptr ? shown->layout.anchoredPosition : glm::vec2(0.0f);
}

// Needs at least one page: with none the upper bound would be -1, below the lower, which
// std::clamp does not allow. SetPage and LerpToPage return early in that case.
int ScrollSnapRect::ClampPage(int page) const { return std::clamp(page, 0, PageCount() - 1); }

// Listeners hear of the page as soon as it is chosen, before any slide has ended, and also when it
// is the current page again.
void ScrollSnapRect::Select(int page) {
    currentPage_ = page;
    PageChanged.Raise(page);
    NotifyBeginScroll();
}

void ScrollSnapRect::SetPage(int page) {
    if (PageCount() == 0 || content.Get() == nullptr)
        return;
    page = ClampPage(page);
    content.Get()->layout.anchoredPosition = pagePositions_[static_cast<std::size_t>(page)];
    // Left-over speed or an unfinished slide would carry the content off the page just set.
    StopMovement();
    lerp_ = false;
    Select(page);
    SetPageSelection(page);
}

// Only sets the goal; Step moves the content and marks the page's image on arrival, while SetPage
// marks it at once.
void ScrollSnapRect::LerpToPage(int page) {
    if (PageCount() == 0 || content.Get() == nullptr)
        return;
    page = ClampPage(page);
    lerpTo_ = pagePositions_[static_cast<std::size_t>(page)];
    lerp_ = true;
    Select(page);
}

void ScrollSnapRect::NextScreen() { LerpToPage(currentPage_ + 1); }
void ScrollSnapRect::PreviousScreen() { LerpToPage(currentPage_ - 1); }

int ScrollSnapRect::GetNearestPage() const {
    const glm::vec2 at = ContentPosition();
    int nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < PageCount(); ++i) {
        const glm::vec2 d = pagePositions_[static_cast<std::size_t>(i)] - at;
        // Squared distances order the pages just as real ones do. On a tie the lower page wins.
        if (const float distance = d.x * d.x + d.y * d.y; distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

void ScrollSnapRect::SetPageSelection(int page) {
    for (std::size_t i = 0; i < pageSelectionImages.size(); ++i)
        if (auto* image = pageSelectionImages[i])
            image->colour.a = static_cast<int>(i) == page ? 1.0f : 0.4f;
}

void ScrollSnapRect::Update() {
    // The base moves the content first, so a running slide in Step has the last word on its
    // position.
    ScrollRect::Update();
    Step(Runtime::Time::unscaledDeltaTime());
}

void ScrollSnapRect::Step(float seconds) {
    // The highlight runs the other way: 0.25 here puts it at 0.75. It follows with or without a
    // slide.
    if (buttonsHightligth != nullptr)
        buttonsHightligth->SetHorizontalNormalizedPosition(1.0f - HorizontalNormalizedPosition());
    auto* shown = content.Get();
    if (!lerp_ || shown == nullptr)
        return;
    StopMovement();
    glm::vec2& at = shown->layout.anchoredPosition;
    // Covers a share of the distance left. At a rate of 10 and a 0.02 s frame the share is 0.2, so
    // 100 units become 80. The cap of 1 makes a long frame land on the goal, not beyond it.
    at += (lerpTo_ - at) * std::min(decelerationSnapRate * seconds, 1.0f);
    const glm::vec2 left = lerpTo_ - at;
    // The approach only gets ever closer, so within half a unit (0.25 squared) the content is set
    // exactly on the page.
    if (left.x * left.x + left.y * left.y < 0.25f) {
        at = lerpTo_;
        lerp_ = false;
        SetPageSelection(currentPage_);
    }
}

void ScrollSnapRect::OnDrag(PointerEventData& event) {
    ScrollRectWithTreshold::OnDrag(event);
    // The finger takes over from a slide still under way, which would otherwise pull against it.
    lerp_ = false;
    if (!gestureStarted_) {
        gestureStarted_ = true;
        timeStamp_ = Runtime::Time::unscaledTime();
        startPosition_ = ContentPosition();
    }
}

void ScrollSnapRect::OnEndDrag(PointerEventData& event) {
    ScrollRectWithTreshold::OnEndDrag(event);
    if (!gestureStarted_)
        return;
    gestureStarted_ = false;
    if (PageCount() == 0)
        return;
    // Measures how far the content moved, not the finger.
    const glm::vec2 moved = ContentPosition() - startPosition_;
    const float d = horizontal ? moved.x : moved.y;
    // With distance limits of 50 and 500, a quick horizontal move of -120 turns to the next page.
    // A move of -20 or -600, or a slow one, settles on the nearest page.
    const bool fast = Runtime::Time::unscaledTime() - timeStamp_ < fastSwipeThresholdTime &&
                      std::abs(d) > static_cast<float>(fastSwipeThresholdDistance) &&
                      std::abs(d) < static_cast<float>(fastSwipeThresholdMaxLimit);
    if (fast) {
        // Content pulled left (or pushed up) brings the next page in.
        const bool next = horizontal ? d < 0.0f : d > 0.0f;
        if (next)
            NextScreen();
        else
            PreviousScreen();
    } else {
        LerpToPage(GetNearestPage());
    }
}

// --- List visibility and frame rate ----------------------------------------------------------------

void ScrollVisibilityDisabler::AddContent(Runtime::UI::RectTransform& bottom, Runtime::UI::RectTransform& top,
                                          Runtime::UI::CanvasGroup& canvasGroup) {
    // The three lists are read by the same index in Refresh, so they must grow together.
    bottomTransforms_.emplace_back(&bottom);
    topTransforms_.emplace_back(&top);
    contentCanvasGroups_.emplace_back(&canvasGroup);
}

void ScrollVisibilityDisabler::Refresh() {
    for (std::size_t i = 0; i < contentCanvasGroups_.size(); ++i) {
        auto* group = contentCanvasGroups_[i].Get();
        const auto* bottom = bottomTransforms_[i].Get();
        const auto* top = topTransforms_[i].Get();
        if (group == nullptr || bottom == nullptr || top == nullptr)
            continue;
        // `bottomMargin` is the upper limit and `topMargin` the lower one. With 10 and 0, an item
        // from 8 to 12 is shown, and one from 11 to 13 is hidden.
        const bool visible = bottom->WorldCenter().y < bottomMargin && top->WorldCenter().y > topMargin;
        group->alpha = visible ? 1.0f : 0.0f;
    }
}

std::string DebugHud::Readout(float unscaledFrameTime, std::int64_t frameCount, double gameTime) {
    // Fractions are cut: a frame of 0.016 s reads 62. The average divides all frames by the game
    // time, so 600 frames in 12 s read 50. A time of zero reads 0 and avoids the division.
    const auto now = unscaledFrameTime > 0.0f ? static_cast<std::int64_t>(1.0f / unscaledFrameTime) : 0;
    const auto average = gameTime > 0.0 ? static_cast<std::int64_t>(static_cast<double>(frameCount) / gameTime) : 0;
    return "FPS: " + std::to_string(now) + "\nAvg fps: " + std::to_string(average);
}

void DebugHud::Update() {
    const double now = Runtime::Time::unscaledTime();
    if (now <= timer_)
        return;
    if (fpsText != nullptr)
        fpsText->text = Readout(Runtime::Time::unscaledDeltaTime(), Runtime::Time::frameCount(), Runtime::Time::time());
    // `hudRefreshRate` is a number of seconds between readouts, not a count per second.
    timer_ = now + hudRefreshRate;
}

} // namespace Game::UI
