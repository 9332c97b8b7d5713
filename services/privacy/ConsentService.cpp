/*
 * Finds out which consent types still need an answer, shows the configured views one after another
 * and stores what they return. Start-up creates the status controller, builds the view records and
 * then asks for the automatic types whose status is Unknown. A request waits for the controller,
 * takes a snapshot of the statuses and steps through its records in ShowNext, which is called
 * again from each view's answer. The collected states are applied and saved only after the last
 * view; an error before that ends the request with nothing applied. Late callbacks check a weak
 * token before they touch the service.
 */
#include "services/privacy/ConsentService.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "core/reflection/TypeRegistry.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

namespace Velmora::Privacy {

namespace {

constexpr const char* Service = "ConsentService";

// Gives the position of the first priority entry that shares a type with the mask, so a view for
// several types ranks by its most urgent one: a mask that matches entries 0 and 2 gets 0. A mask
// that matches none gets INT_MAX and sorts last.
[[nodiscard]] int PriorityIndex(ConsentType mask) {
    for (std::size_t i = 0; i < ConsentService::ConsentPriority.size(); ++i)
        if (Overlaps(mask, ConsentService::ConsentPriority[i]))
            return static_cast<int>(i);
    return INT_MAX;
}

// Keeps what follows the last dot: "a.b.View" has it at index 3, so the text from index 4, "View",
// is returned. A name without a dot comes back whole.
[[nodiscard]] std::string ShortName(const TypeInfo& type) {
    const auto& full = type.FullName();
    const auto dot = full.rfind('.');
    return dot == std::string::npos ? full : full.substr(dot + 1);
}

} // namespace

// One running request: the records still to show and the states answered so far.
struct ConsentService::Request {
    ConsentType mask = ConsentType::None;
    std::vector<ConsentViewInfo> records;
    // Index of the record to show next; once it equals the number of records, the request is
    // complete.
    std::size_t next = 0;
    // Taken once, when the request starts. It supplies the states shown in the views and is what
    // the answers are compared with at the end.
    Statuses previous;
    std::vector<ConsentState> collected;
    ConsentViewCallback callback;
    std::shared_ptr<IConsentView> view; // the one showing now, kept until it answers

    // Ends the request and can be called again without harm: the callback is moved out and cleared
    // before it runs, so the caller gets at most one answer. The result is passed by value and
    // stays valid after the view is released.
    void Finish(ConsentViewResult result) {
        view.reset();
        if (auto done = std::move(callback)) {
            callback = nullptr;
            done(std::move(result));
        }
    }
};

ConsentService::ConsentService() : ConsentService(TypeRegistry::Global()) {}
ConsentService::ConsentService(const TypeRegistry& types) : types_(types) {}
ConsentService::~ConsentService() = default;

// --- Start and stop -----------------------------------------------------------------------------

void ConsentService::OnInitialize() {
    // A configuration set as an override wins, and the core configuration is then not looked at.
    configNode_ = configOverride_;
    if (!configNode_) {
        const auto& config = Core::Config();
        if (!config || !config->ContainsPropertyTreeKey(Configuration::ConsentConfigNode::ConfigKey)) {
            Log::ErrorFormat("'{0}' is not set up. This is required for {1} to work.",
                             std::string("ConsentConfigNode"), std::string(Service));
            // Leaves the service without a controller. That is why the other methods test for one
            // and report Unknown when there is none.
            return;
        }
        configNode_ = config->GetDeserializedPropertyTree<Configuration::ConsentConfigNode>(
            Configuration::ConsentConfigNode::ConfigKey);
        if (!configNode_)
            return;
    }
    consentStatusController_ = std::make_unique<Data::ConsentStatusController>(
        configNode_->consentStatusDataTypeName, types_, configNode_->storeWaitTimeout);
    // Passes the controller's changes on to the service's own subscribers until OnDeinitialize
    // drops the connection.
    controllerConnection_ = consentStatusController_->ConsentStatusChanged.Add(
        [this](ConsentType type, ConsentStatus status) { consentStatusChanged_.Raise(type, status); });
    // The records must be built before asking, because a request for a type that is not yet in
    // supportedConsentTypes_ is refused.
    BuildViewRecords();
    AskForConsentAutomatically();
}

void ConsentService::OnDeinitialize() {
    // The list is emptied before the loop. Its entries are weak, so only requests that something
    // else still holds are found here.
    for (const auto& open : std::exchange(openRequests_, {}))
        if (const auto request = open.lock()) {
            // An open request is dropped silently: its caller gets no answer, not even an error.
            request->callback = nullptr;
            request->view.reset();
        }
    consentViewsInfo_.clear();
    supportedConsentTypes_ = ConsentType::None;
    controllerConnection_ = {};
}

void ConsentService::BuildViewRecords() {
    // Holds positions and not pointers, because the vector may move its elements as it grows. For
    // the same reason a pointer returned by recordFor is good only until the next call.
    std::map<std::string, std::size_t, std::less<>> byName;
    std::vector<ConsentViewInfo> records;
    const auto recordFor = [&](const std::string& name) -> ConsentViewInfo* {
        if (const auto found = byName.find(name); found != byName.end())
            return &records[found->second];
        const TypeInfo* type = types_.GetTypeIncludingFormerNames(name);
        if (type == nullptr) {
            Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", std::string(Service), name,
                             std::string("ConsentConfigNode"));
            return nullptr;
        }
        byName.emplace(name, records.size());
        records.push_back({type, ConsentType::None});
        return &records.back();
    };
    for (const auto& configuration : configNode_->consentTypeViewConfigurations) {
        if (configuration.consentViewTypeName.empty())
            continue;
        // Configurations that name the same view are merged: two entries for one view with
        // different types become one record with both types, and the view is shown once. If the
        // view type is not found, its consent types do not become supported.
        if (auto* record = recordFor(configuration.consentViewTypeName)) {
            record->consentType |= configuration.consentType;
            supportedConsentTypes_ |= configuration.consentType;
        }
    }
    // With three views and a separate management view, the count is 3, the look-up adds a fourth
    // record, its copy is kept, and the resize goes back to 3. If the management view is also one
    // of the three, nothing is added.
    const std::size_t viewRecords = records.size();
    if (!configNode_->consentManagementViewTypeName.empty())
        if (const auto* record = recordFor(configNode_->consentManagementViewTypeName))
            consentConfigurationView_ = *record;
    records.resize(viewRecords); // a name used only for management has no place among the views
    // Stable, so views of equal priority stay in the order of the configuration. Sorting breaks
    // the positions in byName, so no look-up may follow it.
    std::stable_sort(records.begin(), records.end(), [](const ConsentViewInfo& a, const ConsentViewInfo& b) {
        return PriorityIndex(a.consentType) < PriorityIndex(b.consentType);
    });
    consentViewsInfo_ = std::move(records);
}

// --- Statuses -----------------------------------------------------------------------------------

ConsentStatus ConsentService::GetConsentStatus(ConsentType type) const {
    // A combined mask has no single answer, so it gives a warning and Unknown instead of the
    // status of one of its types.
    if (!IsSingleConsentType(type)) {
        Log::WarningFormat("{0} {1} invalid '{2}'. {1} method does not support '{2}' parameter in form of bitmask.",
                           std::string(Service), std::string("GetConsentStatus"), std::string("consentType"));
        return ConsentStatus::Unknown;
    }
    return consentStatusController_ ? consentStatusController_->GetConsentStatus(type) : ConsentStatus::Unknown;
}

// Splits the mask and sets each single type it contains to the same status; without a controller
// the call has no effect.
void ConsentService::SetConsentStatus(ConsentType mask, ConsentStatus status) {
    if (!consentStatusController_)
        return;
    for (const auto type : SingleConsentTypes)
        if (Overlaps(mask, type))
            consentStatusController_->SetConsentStatus(type, status);
}

// Has an entry for each single type, with Unknown for all of them when there is no controller.
ConsentService::Statuses ConsentService::PreviousStatuses() const {
    Statuses previous;
    for (const auto type : SingleConsentTypes)
        previous[type] = consentStatusController_ ? consentStatusController_->GetConsentStatus(type)
                                                  : ConsentStatus::Unknown;
    return previous;
}

void ConsentService::ApplyConsentStatusChange(const Statuses& previous, const std::vector<ConsentState>& states) {
    bool changed = false;
    for (const auto& state : states) {
        // The old status comes from the snapshot and not from the controller; a type missing there
        // counts as Unknown. An answer equal to the old status is skipped, so it is neither logged
        // nor written.
        const auto found = previous.find(state.ConsentType);
        const auto before = found != previous.end() ? found->second : ConsentStatus::Unknown;
        if (state.ConsentStatus == before)
            continue;
        Log::InfoFormat("{0} {1} consent type '{2}' status changed from '{3}' to '{4}'.", std::string(Service),
                        std::string("ApplyConsentStatusChange"), ToString(state.ConsentType),
                        std::string(ToString(before)), std::string(ToString(state.ConsentStatus)));
        if (consentStatusController_)
            consentStatusController_->SetConsentStatus(state.ConsentType, state.ConsentStatus);
        changed = true;
        consentStatusChanged_.Raise(state.ConsentType, state.ConsentStatus);
    }
    // One save for the whole batch, after the last status is set, and none if no status changed.
    if (changed && consentStatusController_)
        consentStatusController_->SaveConsentStatuses({});
}

// --- Requests -----------------------------------------------------------------------------------

std::shared_ptr<IConsentView> ConsentService::CreateView(const TypeInfo& type) const {
    // Gives null if the interface is not registered, the object cannot be created or its type is
    // not an IConsentView. The returned pointer shares ownership of the whole object but points at
    // its interface part.
    const TypeInfo* contract = types_.Find<IConsentView>();
    const auto instance = types_.CreateInstance(&type);
    void* view = instance && contract != nullptr ? TypeRegistry::Upcast(instance.object.get(), *instance.type, *contract)
                                                 : nullptr;
    return view != nullptr ? std::shared_ptr<IConsentView>(instance.object, static_cast<IConsentView*>(view)) : nullptr;
}

void ConsentService::AskForConsentAsync(ConsentType mask, ConsentViewCallback callback) {
    // One unsupported type refuses the whole request: with only A supported, asking for A and B
    // shows no view at all, and the callback gets the error before this returns.
    if (const auto unsupported = mask & ~supportedConsentTypes_; unsupported != ConsentType::None) {
        Log::ErrorFormat("{0} {1} unable to ask for consent of type '{2}'. Supported consent types are '{3}'. "
                         "Configure consent views for missing types in '{4}'.",
                         std::string(Service), std::string("AskForConsentAsync"), ToString(unsupported),
                         ToString(supportedConsentTypes_), std::string("ConsentConfigNode"));
        if (callback)
            callback(ConsentViewResult(std::string("Unable to ask for consent. Unsupported consent type.")));
        return;
    }
    auto request = std::make_shared<Request>();
    // Requests that have ended leave expired entries behind; they are removed here so that the
    // list does not grow with each call.
    std::erase_if(openRequests_, [](const std::weak_ptr<Request>& open) { return open.expired(); });
    openRequests_.push_back(request);
    request->mask = mask;
    request->callback = std::move(callback);
    // A record is taken if it shares any type with the mask, and its view then asks for all of the
    // record's types. Asking for A alone with a view set up for A and B shows both.
    for (const auto& record : consentViewsInfo_)
        if (Overlaps(record.consentType, mask))
            request->records.push_back(record);
    // Holding the request here keeps it alive during the wait, since openRequests_ has only a weak
    // pointer. The snapshot is taken inside, because the controller may not be ready before that.
    const auto start = [this, request, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired())
            return;
        request->previous = PreviousStatuses();
        ShowNext(request);
    };
    if (consentStatusController_)
        consentStatusController_->WaitForInitialization(start);
    else
        start();
}

void ConsentService::ShowNext(const std::shared_ptr<Request>& request) {
    // No record is left, or there was none to begin with. Statuses are applied before Finish, so
    // the callback already sees the new ones.
    if (request->next >= request->records.size()) {
        ApplyConsentStatusChange(request->previous, request->collected);
        request->Finish(ConsentViewResult(request->collected));
        return;
    }
    // The index moves on before the view is shown, because a view may answer inside Show and so
    // enter this method again.
    const auto record = request->records[request->next++];
    const std::string viewName = ShortName(*record.consentViewType);
    Log::InfoFormat("{0} {1} for type {2} using view {3}.", std::string(Service), std::string("AskForConsentAsync"),
                    ToString(record.consentType), viewName);
    try {
        request->view = CreateView(*record.consentViewType);
        // The view must support every type of its record, not just the ones asked for. A view that
        // could not be created counts as supporting none, so the message then lists all of the
        // record's types.
        if (!request->view || !Covers(request->view->SupportedConsentTypes(), record.consentType)) {
            const auto supported = request->view ? request->view->SupportedConsentTypes() : ConsentType::None;
            Log::ErrorFormat("{0} {1} '{2}' does not support consent types '{3}'. Asking for consent type '{4}' "
                             "failed. Fix configuration in '{5}'.",
                             std::string(Service), std::string("AskForConsentAsync"), viewName,
                             ToString(record.consentType & ~supported), ToString(record.consentType),
                             std::string("ConsentConfigNode"));
            // Ends the whole request, not just this view; answers already collected from earlier
            // views are not applied.
            request->Finish(ConsentViewResult(std::string("Configuration error. Invalid consent type for view.")));
            return;
        }
        std::vector<ConsentState> shown;
        for (const auto type : SingleConsentTypes)
            if (Overlaps(record.consentType, type))
                shown.emplace_back(type, request->previous[type]);
        // The callback holds the request and the request holds the view, so a view that stores the
        // callback closes a ring. Finish or the next view breaks it by replacing the view pointer.
        request->view->Show(shown, [this, request, record, viewName,
                                    alive = std::weak_ptr<int>(alive_)](ConsentViewResult result) {
            // When the service is gone the answer is dropped and the caller is not told.
            if (alive.expired())
                return;
            std::string message = std::string(Service) + " AskForConsentAsync for type " +
                                  ToString(record.consentType) + " using view " + viewName + ". Result is ";
            if (!result.Succeeded()) {
                message += "an error: '" + result.Error + "'.";
                Log::Info(message);
                // An empty error text is replaced, so the caller of a failed request always gets a
                // reason.
                request->Finish(ConsentViewResult(result.Error.empty() ? std::string("The view gave no states.")
                                                                       : result.Error));
                return;
            }
            for (const auto& state : *result.ConsentsStates)
                message += "\n" + ToString(state.ConsentType) + " : " + std::string(ToString(state.ConsentStatus));
            Log::Info(message);
            // Only gathered here; nothing is written until the last view has answered, so a later
            // failure leaves the stored statuses as they were.
            request->collected.insert(request->collected.end(), result.ConsentsStates->begin(),
                                      result.ConsentsStates->end());
            ShowNext(request);
        });
    } catch (const std::exception& error) {
        // Views and stores run inside the request; what they throw ends it as an error.
        Log::ErrorFormat("{0} {1} failed: {2}", std::string(Service), std::string("AskForConsentAsync"),
                         std::string(error.what()));
        // If the exception came out of the caller's own callback, that callback has already been
        // taken, so it is not called a second time.
        request->Finish(ConsentViewResult(std::string(error.what())));
    }
}

void ConsentService::AskForConsentAutomatically() {
    Log::InfoFormat("{0} {1}", std::string(Service), std::string("AskForConsentAutomatically"));
    // No value means that there are no view configurations, and each single type is then a
    // candidate. None means that there are some but none is automatic, and nothing is asked.
    std::optional<ConsentType> automatic;
    if (!configNode_->consentTypeViewConfigurations.empty()) {
        automatic = ConsentType::None;
        // Entries without a view name are left out, as in BuildViewRecords; a type without a view
        // would make the whole request be refused.
        for (const auto& configuration : configNode_->consentTypeViewConfigurations)
            if (configuration.askForConsentAutomatically && !configuration.consentViewTypeName.empty())
                *automatic |= configuration.consentType;
    }
    // Waits for the controller, because the choice depends on the statuses it holds.
    consentStatusController_->WaitForInitialization([this, automatic, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired())
            return;
        // With A and B automatic, A already answered and B still Unknown, only B is asked for.
        ConsentType ask = ConsentType::None;
        for (const auto type : SingleConsentTypes)
            if ((!automatic || Overlaps(*automatic, type)) && GetConsentStatus(type) == ConsentStatus::Unknown)
                ask |= type;
        if (ask == ConsentType::None)
            return;
        try {
            // Nobody waits for this result; the answers reach the rest of the program through the
            // statuses and the change event.
            AskForConsentAsync(ask, [](const ConsentViewResult&) {});
        } catch (const std::exception& error) {
            Log::ErrorFormat("{0} {1} ended by an exception: {2}", std::string(Service),
                             std::string("AskForConsentAutomatically"), std::string(error.what()));
        }
    });
}

// Shows one view with the statuses of all single types, whether or not they were answered before.
// It does not go through a Request, so OnDeinitialize does not close it.
void ConsentService::OpenConsentManagementAsync(ConsentViewCallback callback) {
    if (!consentConfigurationView_ || consentConfigurationView_->consentViewType == nullptr) {
        if (callback)
            callback(ConsentViewResult(std::string("Configuration consent view is not configured.")));
        return;
    }
    auto previous = PreviousStatuses();
    std::vector<ConsentState> all;
    for (const auto type : SingleConsentTypes)
        all.emplace_back(type, previous[type]);
    std::shared_ptr<IConsentView> view;
    try {
        view = CreateView(*consentConfigurationView_->consentViewType);
    } catch (const std::exception& error) {
        if (callback)
            callback(ConsentViewResult(std::string(error.what())));
        return;
    }
    if (!view) {
        if (callback)
            callback(ConsentViewResult(std::string("Configuration consent view is not configured.")));
        return;
    }
    // The view is kept alive by its own answer until it has answered.
    auto keep = std::make_shared<std::shared_ptr<IConsentView>>(view);
    view->Show(all, [this, previous, keep, callback = std::move(callback),
                     alive = std::weak_ptr<int>(alive_)](ConsentViewResult result) mutable {
        // The callback holds the view through this pointer; letting go of it here breaks the ring
        // if the view stores the callback.
        keep->reset();
        // Unlike AskForConsentAsync, a service that is gone only stops the changes from being
        // applied; the caller still gets the result. They are applied first, because the result is
        // then moved away.
        if (!alive.expired() && result.Succeeded())
            ApplyConsentStatusChange(previous, *result.ConsentsStates);
        if (callback)
            callback(std::move(result));
    });
}

} // namespace Velmora::Privacy
