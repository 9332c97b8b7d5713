#include "services/privacy/ScriptedConsentService.h"

#include <gtest/gtest.h>

namespace Velmora::Privacy {
namespace {

// Names follow the value order and not the order of the operands: Analytics combined with
// PrivacyPolicy prints the policy first. None and All have names of their own.
TEST(ConsentTypes, MasksReadAsTheirNamesInValueOrder) {
    EXPECT_EQ(ToString(ConsentType::Analytics | ConsentType::PrivacyPolicy), "PrivacyPolicy, Analytics");
    EXPECT_EQ(ToString(ConsentType::Over16YearsOld), "Over16YearsOld");
    EXPECT_EQ(ToString(ConsentType::None), "None");
    EXPECT_EQ(ToString(ConsentType::All), "All");
    EXPECT_EQ(ToString(ConsentStatus::Denied), "Denied");
}

TEST(ScriptedConsentService, HeldAnswersApplyLikeTheServiceAndRaiseOnlyChanges) {
    // Analytics starts as granted, so only the privacy policy can change below.
    ScriptedConsentService consent({{ConsentType::Analytics, ConsentStatus::Granted}});
    std::vector<ConsentState> events;
    auto connection = consent.ConsentStatusChanged().Add(
        [&](ConsentType type, ConsentStatus status) { events.emplace_back(type, status); });
    // The fields are the answers, the error and whether to hold the reply; an empty error means
    // success.
    consent.Script({{{ConsentType::PrivacyPolicy, ConsentStatus::Granted}}, {}, true});
    std::optional<ConsentViewResult> result;
    consent.AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::Analytics,
                               [&](ConsentViewResult answer) { result = std::move(answer); });
    EXPECT_FALSE(result);
    EXPECT_EQ(consent.HeldRequests(), 1U);
    // While the request is held its answer must not show in the statuses.
    EXPECT_EQ(consent.GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
    ASSERT_TRUE(consent.Answer());
    ASSERT_TRUE(result && result->Succeeded());
    // The script gave no answer for analytics, so its stored status fills that place in the
    // result.
    EXPECT_EQ(*result->ConsentsStates, (std::vector<ConsentState>{{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                                                  {ConsentType::Analytics, ConsentStatus::Granted}}));
    EXPECT_EQ(events, (std::vector<ConsentState>{{ConsentType::PrivacyPolicy, ConsentStatus::Granted}}));
    // Both types are granted, yet a mask of two still reads as unknown.
    EXPECT_EQ(consent.GetConsentStatus(ConsentType::PrivacyPolicy | ConsentType::Analytics), ConsentStatus::Unknown);
}

TEST(ScriptedConsentService, ScriptedErrorsStoreNothing) {
    ScriptedConsentService consent;
    // Not held, so the callback runs inside the request.
    consent.Script({{}, "Unable to ask for consent. Unsupported consent type.", false});
    std::optional<ConsentViewResult> result;
    consent.AskForConsentAsync(ConsentType::Profiling, [&](ConsentViewResult answer) { result = std::move(answer); });
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Succeeded());
    EXPECT_EQ(result->Error, "Unable to ask for consent. Unsupported consent type.");
    EXPECT_EQ(consent.GetConsentStatus(ConsentType::Profiling), ConsentStatus::Unknown);
    // A request that fails is still recorded, with the mask it was made with.
    ASSERT_EQ(consent.Requests().size(), 1U);
    EXPECT_EQ(consent.Requests()[0].mask, ConsentType::Profiling);
}

} // namespace
} // namespace Velmora::Privacy
