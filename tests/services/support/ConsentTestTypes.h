/*
 * Scripted consent views, an in-memory status store and a type registry that lets the consent
 * service create them by name. Because the service makes the objects itself, tests have no
 * instance to configure; settings and records are therefore static and shared by all instances of
 * a type. A test resets them, sets what it needs, starts the service and then reads the records.
 * Views and store call back immediately, so a request that uses only them finishes without running
 * a frame.
 */
#pragma once

#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "services/ServicesTypes.h"
#include "services/privacy/IConsentView.h"
#include "services/privacy/data/IConsentStatusData.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ConsentTesting {

using namespace Velmora::Privacy;

// What the scripted views were shown, in order: the view's name and the states passed.
struct Shown {
    std::string view;
    std::vector<ConsentState> states;
    bool operator==(const Shown&) const = default;
};
// One log for all scripted views, so the order between ViewA and ViewB is visible. The views'
// Reset leaves it alone; tests clear it themselves.
inline std::vector<Shown>& ShownLog() {
    static std::vector<Shown> log;
    return log;
}

// A view that answers every state shown with `Answer` (or fails with `Error`).
template <int Id> class ScriptedView final : public IConsentView {
public:
    // Each Id is a type of its own with separate statics, so making ViewB fail leaves ViewA
    // working.
    static inline ConsentType Supported = ConsentType::All;
    static inline ConsentStatus Answer = ConsentStatus::Granted;
    static inline std::string Error;
    static inline std::string Name = "View" + std::to_string(Id);

    [[nodiscard]] ConsentType SupportedConsentTypes() const override { return Supported; }
    [[nodiscard]] bool SupportsConsentManagement() const override { return true; }
    void Show(const std::vector<ConsentState>& states, ConsentViewCallback callback) override {
        // Logged before the error check, so a view that fails still counts as shown.
        ShownLog().push_back({Name, states});
        if (!Error.empty()) {
            callback(ConsentViewResult(Error));
            return;
        }
        std::vector<ConsentState> answered;
        for (const auto& state : states)
            answered.emplace_back(state.ConsentType, Answer);
        callback(ConsentViewResult(answered));
    }
    static void Reset() {
        Supported = ConsentType::All;
        Answer = ConsentStatus::Granted;
        Error.clear();
    }
};
using ViewA = ScriptedView<1>;
using ViewB = ScriptedView<2>;

// An in-memory store that counts its saves.
class MemoryStore final : public Data::IConsentStatusData {
public:
    static inline std::map<ConsentType, ConsentStatus> Statuses;
    static inline int Saves = 0;
    // Keeps every write in order, while Statuses holds only the latest value for a type.
    static inline std::vector<ConsentState> Writes;

    void WaitForInitialization(std::function<void()> callback) override { callback(); }
    [[nodiscard]] ConsentStatus GetConsentStatus(ConsentType type) override {
        const auto found = Statuses.find(type);
        // A type never written reads as unknown, and reading it adds no entry to the map.
        return found == Statuses.end() ? ConsentStatus::Unknown : found->second;
    }
    void SetConsentStatus(ConsentType type, ConsentStatus status) override {
        Statuses[type] = status;
        Writes.emplace_back(type, status);
    }
    void SaveConsentStatuses(std::function<void(bool)> callback) override {
        ++Saves;
        // The callback may be empty; saving is reported as successful when there is one.
        if (callback)
            callback(true);
    }
    static void Reset() {
        Statuses.clear();
        Saves = 0;
        Writes.clear();
    }
};

// A registry with the framework's core types, this layer's types and the scripted ones.
inline Velmora::TypeRegistry& Types() {
    // Built on first use and never deleted, so the registry stays valid even for objects destroyed
    // at program exit.
    static Velmora::TypeRegistry* types = [] {
        auto* made = new Velmora::TypeRegistry();
        Velmora::RegisterCoreTypes(*made);
        Velmora::Services::RegisterServicesTypes(*made);
        // These names are the ones the tests put in the view configurations and the store setting,
        // so they must match exactly.
        made->Record<ViewA>("Tests.ViewA", "Tests").Implements<IConsentView>();
        made->Record<ViewB>("Tests.ViewB", "Tests").Implements<IConsentView>();
        made->Record<MemoryStore>("Tests.MemoryStore", "Tests").Implements<Data::IConsentStatusData>();
        return made;
    }();
    return *types;
}

} // namespace ConsentTesting
