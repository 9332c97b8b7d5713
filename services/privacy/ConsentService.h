#pragma once

#include "core/services/CoreService.h"
#include "services/privacy/IConsentService.h"
#include "services/privacy/configuration/ConsentConfigNode.h"
#include "services/privacy/data/ConsentStatusController.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Velmora {
class TypeRegistry;
struct TypeInfo;
} // namespace Velmora

namespace Velmora::Privacy {

// The consent service over the "consent" node: one view record per configured view type, shown
// in the priority order of their types, a store chosen by type name, and a request of the
// configured types still `Unknown` started at initialization.
//
// A request first waits for the controller (the identifier's first answer, then the store), then
// shows each record whose types meet the mask, one after another, and only when every view has
// answered stores the states that changed, raising one event each, and starts a save. Two
// requests may overlap; each applies its own answers when it ends.
class ConsentService final : public CoreService, public IConsentService {
public:
    struct ConsentViewInfo {
        const TypeInfo* consentViewType = nullptr;
        ConsentType consentType = ConsentType::None;
    };
    static constexpr std::array<ConsentType, 5> ConsentPriority{
        ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling, ConsentType::Over16YearsOld,
        ConsentType::AdvertisingIdentifier};

    ConsentService();
    explicit ConsentService(const TypeRegistry& types);
    ~ConsentService() override;

    Event<ConsentType, ConsentStatus>& ConsentStatusChanged() override { return consentStatusChanged_; }
    [[nodiscard]] ConsentStatus GetConsentStatus(ConsentType type) const override;
    void SetConsentStatus(ConsentType mask, ConsentStatus status) override;
    void AskForConsentAsync(ConsentType mask, ConsentViewCallback callback) override;
    void OpenConsentManagementAsync(ConsentViewCallback callback) override;

    // Tests and tools: the node to use instead of the document's.
    void UseConfigNode(std::shared_ptr<Configuration::ConsentConfigNode> node) { configOverride_ = std::move(node); }
    [[nodiscard]] const std::vector<ConsentViewInfo>& ConsentViewsInfo() const { return consentViewsInfo_; }
    [[nodiscard]] ConsentType SupportedConsentTypes() const { return supportedConsentTypes_; }

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    struct Request;
    using Statuses = std::map<ConsentType, ConsentStatus>;

    void BuildViewRecords();
    void AskForConsentAutomatically();
    [[nodiscard]] Statuses PreviousStatuses() const;
    void ShowNext(const std::shared_ptr<Request>& request);
    void ApplyConsentStatusChange(const Statuses& previous, const std::vector<ConsentState>& states);
    [[nodiscard]] std::shared_ptr<IConsentView> CreateView(const TypeInfo& type) const;

    const TypeRegistry& types_;
    std::shared_ptr<Configuration::ConsentConfigNode> configOverride_;
    std::shared_ptr<Configuration::ConsentConfigNode> configNode_;
    std::unique_ptr<Data::ConsentStatusController> consentStatusController_;
    std::vector<ConsentViewInfo> consentViewsInfo_;
    ConsentType supportedConsentTypes_ = ConsentType::None;
    std::optional<ConsentViewInfo> consentConfigurationView_;
    Event<ConsentType, ConsentStatus> consentStatusChanged_;
    ScopedConnection controllerConnection_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // A request and the view it shows hold each other until the view answers; those still open at
    // shut-down are let go here.
    std::vector<std::weak_ptr<Request>> openRequests_;
};

} // namespace Velmora::Privacy
