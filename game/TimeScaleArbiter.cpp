/*
 * Combines freeze holds and a slow-motion factor into one time scale and writes it, with a
 * matching fixed step, to Runtime::Time. Freeze adds an entry and returns a Hold carrying its id;
 * releasing the Hold removes that entry. A change to the holds or the factor ends in Apply, which
 * recomputes from the current state, so holds may end in whatever order.
 */
#include "game/TimeScaleArbiter.h"

#include "core/logging/Log.h"
#include "runtime/time/Time.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Game {

TimeScaleArbiter::Hold::Hold(Hold&& other) noexcept : arbiter_(other.arbiter_), id_(other.id_) {
    // The source must let go, or its destructor would end the freeze that was just handed on.
    other.arbiter_ = nullptr;
}

TimeScaleArbiter::Hold& TimeScaleArbiter::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        // The freeze held so far ends first; otherwise its entry would stay with no Hold left to
        // remove it.
        Release();
        arbiter_ = other.arbiter_;
        id_ = other.id_;
        other.arbiter_ = nullptr;
    }
    return *this;
}

void TimeScaleArbiter::Hold::Release() {
    if (arbiter_ == nullptr)
        return;
    TimeScaleArbiter* arbiter = arbiter_;
    // Cleared before the call, so a second release, such as the destructor's after an explicit
    // one, returns early.
    arbiter_ = nullptr;
    arbiter->Release(id_);
}

TimeScaleArbiter::TimeScaleArbiter(float fixedStepAtScaleOne) : fixedStepAtScaleOne_(0.0f) {
    Reset(fixedStepAtScaleOne);
}

void TimeScaleArbiter::Reset(float fixedStepAtScaleOne) {
    if (!(fixedStepAtScaleOne > 0.0f) || !std::isfinite(fixedStepAtScaleOne))
        fixedStepAtScaleOne = Runtime::Time::fixedDeltaTime();
    fixedStepAtScaleOne_ = fixedStepAtScaleOne;
    slowMotion_ = 1.0f;
    // nextId_ keeps counting, so a Hold from before the reset cannot match a newer entry.
    holds_.clear();
    Apply();
}

namespace {
std::unique_ptr<TimeScaleArbiter>& GlobalSlot() {
    static std::unique_ptr<TimeScaleArbiter> arbiter;
    return arbiter;
}
} // namespace

TimeScaleArbiter& TimeScaleArbiter::Global() {
    auto& slot = GlobalSlot();
    if (!slot)
        slot = std::make_unique<TimeScaleArbiter>();
    return *slot;
}

void TimeScaleArbiter::ResetGlobal() {
    auto& slot = GlobalSlot();
    // Reset in place, not replaced, because living Holds keep a raw pointer to this object.
    if (slot)
        slot->Reset(0.0f);
}

TimeScaleArbiter::Hold TimeScaleArbiter::Freeze(std::string owner) {
    const std::size_t id = nextId_++;
    holds_.push_back({id, std::move(owner)});
    Apply();
    return Hold(this, id);
}

std::vector<std::string> TimeScaleArbiter::holders() const {
    std::vector<std::string> names;
    names.reserve(holds_.size());
    for (const Entry& entry : holds_)
        names.push_back(entry.owner);
    return names;
}

void TimeScaleArbiter::SetSlowMotion(float factor) {
    if (!std::isfinite(factor)) {
        Velmora::Log::Error("A slow-motion factor that is not a number was ignored.");
        return;
    }
    slowMotion_ = std::clamp(factor, 0.0f, 1.0f);
    Apply();
}

void TimeScaleArbiter::Release(std::size_t id) {
    const auto found = std::find_if(holds_.begin(), holds_.end(), [id](const Entry& e) { return e.id == id; });
    if (found == holds_.end())
        return; // a hold of an earlier run
    holds_.erase(found);
    Apply();
}

void TimeScaleArbiter::Apply() {
    const float value = scale();
    Runtime::Time::SetTimeScale(value);
    // With a step of 0.02 at scale 1, a scale of 0.5 sets 0.01; a scale of 0 sets nothing.
    if (const float step = value * fixedStepAtScaleOne_; step > 0.0f)
        Runtime::Time::SetFixedDeltaTime(step);
}

} // namespace Game
