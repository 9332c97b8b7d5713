#pragma once

#include "core/services/CoreService.h"
#include "services/privacy/IConsentService.h"

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace Velmora::Privacy {

// A consent service for the tests of other layers: statuses held in memory, requests answered from
// a script instead of views. Each request takes the next scripted answer: either answered at once
// or held until `Answer()`, so a test can look at what happens while the player has not decided.
// An answer applies its states as the real service does (store, then one event per changed type).
class ScriptedConsentService : public CoreService, public IConsentService {
public:
    struct ScriptedAnswer {
        // The states answered for the asked types; types of the mask not listed keep their status
        // and are answered with it. Empty with `error` set: the request fails.
        std::map<ConsentType, ConsentStatus> statuses;
        std::string error;
        bool hold = false; // wait for `Answer()`
    };
    struct Request {
        ConsentType mask = ConsentType::None;
        bool management = false;
    };

    ScriptedConsentService() = default;
    explicit ScriptedConsentService(std::map<ConsentType, ConsentStatus> statuses);

    Event<ConsentType, ConsentStatus>& ConsentStatusChanged() override { return consentStatusChanged_; }
    [[nodiscard]] ConsentStatus GetConsentStatus(ConsentType type) const override;
    void SetConsentStatus(ConsentType mask, ConsentStatus status) override;
    void AskForConsentAsync(ConsentType mask, ConsentViewCallback callback) override;
    void OpenConsentManagementAsync(ConsentViewCallback callback) override;

    // Scripts the next request's answer; without one, a request grants every type it asks.
    void Script(ScriptedAnswer answer) { script_.push_back(std::move(answer)); }
    // Answers the oldest held request; false when none is held.
    bool Answer();
    // Raises a change as the identifier service's report does: the status is kept, no request.
    void ReportChange(ConsentType type, ConsentStatus status);
    [[nodiscard]] const std::vector<Request>& Requests() const { return requests_; }
    [[nodiscard]] std::size_t HeldRequests() const { return held_.size(); }

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}

private:
    struct Held {
        ConsentType mask;
        ScriptedAnswer answer;
        ConsentViewCallback callback;
    };
    void Complete(Held held);

    Event<ConsentType, ConsentStatus> consentStatusChanged_;
    std::map<ConsentType, ConsentStatus> statuses_;
    std::deque<ScriptedAnswer> script_;
    std::deque<Held> held_;
    std::vector<Request> requests_;
};

} // namespace Velmora::Privacy
