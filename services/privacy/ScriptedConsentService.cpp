/*
 * Answers consent requests from a queue of scripted answers, without showing a view. Each request
 * is recorded; its answer then either completes at once or is held until `Answer` releases it,
 * oldest first. Both ways end in `Complete`, which stores the changes, raises their events and
 * calls back.
 */
#include "services/privacy/ScriptedConsentService.h"

namespace Velmora::Privacy {

ScriptedConsentService::ScriptedConsentService(std::map<ConsentType, ConsentStatus> statuses)
    : statuses_(std::move(statuses)) {}

ConsentStatus ScriptedConsentService::GetConsentStatus(ConsentType type) const {
    const auto found = statuses_.find(type);
    return IsSingleConsentType(type) && found != statuses_.end() ? found->second : ConsentStatus::Unknown;
}

void ScriptedConsentService::SetConsentStatus(ConsentType mask, ConsentStatus status) {
    for (const auto type : SingleConsentTypes)
        if (Overlaps(mask, type))
            statuses_[type] = status;
}

void ScriptedConsentService::AskForConsentAsync(ConsentType mask, ConsentViewCallback callback) {
    requests_.push_back({mask, false});
    ScriptedAnswer answer;
    if (!script_.empty()) {
        answer = std::move(script_.front());
        script_.pop_front();
    } else {
        // With no script left, every type of the mask is granted at once.
        for (const auto type : SingleConsentTypes)
            if (Overlaps(mask, type))
                answer.statuses[type] = ConsentStatus::Granted;
    }
    Held held{mask, std::move(answer), std::move(callback)};
    if (held.answer.hold)
        held_.push_back(std::move(held));
    else
        Complete(std::move(held));
}

void ScriptedConsentService::OpenConsentManagementAsync(ConsentViewCallback callback) {
    requests_.push_back({ConsentType::All, true});
    if (script_.empty()) {
        if (callback)
            callback(ConsentViewResult(std::string("Configuration consent view is not configured.")));
        return;
    }
    Held held{ConsentType::All, std::move(script_.front()), std::move(callback)};
    script_.pop_front();
    if (held.answer.hold)
        held_.push_back(std::move(held));
    else
        Complete(std::move(held));
}

bool ScriptedConsentService::Answer() {
    if (held_.empty())
        return false;
    // Taken off the queue before it completes, so a callback that calls `Answer` again gets the
    // next held request.
    auto held = std::move(held_.front());
    held_.pop_front();
    Complete(std::move(held));
    return true;
}

// Raises the event even when the status is the same as before, unlike `Complete`.
void ScriptedConsentService::ReportChange(ConsentType type, ConsentStatus status) {
    statuses_[type] = status;
    consentStatusChanged_.Raise(type, status);
}

void ScriptedConsentService::Complete(Held held) {
    if (!held.answer.error.empty()) {
        if (held.callback)
            held.callback(ConsentViewResult(held.answer.error));
        return;
    }
    std::vector<ConsentState> states;
    std::vector<ConsentState> changed;
    for (const auto type : SingleConsentTypes) {
        if (!Overlaps(held.mask, type))
            continue;
        const auto scripted = held.answer.statuses.find(type);
        // A type the script leaves out keeps its current status, read now and not when the request
        // was made. For a mask of 3 with only PrivacyPolicy scripted, Analytics is still among the
        // answered states but raises no event.
        const auto status = scripted != held.answer.statuses.end() ? scripted->second : GetConsentStatus(type);
        states.emplace_back(type, status);
        if (status != GetConsentStatus(type))
            changed.emplace_back(type, status);
    }
    // Each status is stored before its event, so a listener reads the new value; the callback
    // follows the last event.
    for (const auto& state : changed) {
        statuses_[state.ConsentType] = state.ConsentStatus;
        consentStatusChanged_.Raise(state.ConsentType, state.ConsentStatus);
    }
    if (held.callback)
        held.callback(ConsentViewResult(std::move(states)));
}

} // namespace Velmora::Privacy
