/*
 * Supplies the scripted ends of the cross-promotion service: a waterfall source, impression and
 * click targets, and the registry that the service finds them through. The service gets them by
 * type from the registry, so a test holds no instance and works through static members instead:
 * FakeWaterfallSource::lookup to hand waterfalls over, ScriptedTargets to set answers and read
 * calls. That state outlives a test, so ScriptedTargets::Reset belongs before and after each one.
 */
#pragma once

#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "crosspromo/CrossPromoService.h"
#include "crosspromo/CrossPromoTypes.h"
#include "crosspromo/IAdUnitController.h"
#include "crosspromo/IClickTarget.h"
#include "crosspromo/IImpressionTarget.h"
#include "crosspromo/IWaterfallsSource.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Testing {

using Velmora::CrossPromo::AdUnit;
using Velmora::CrossPromo::DisplayedAdInfo;
using Velmora::CrossPromo::TargetResultCallback;

// A waterfall source that keeps the service's lookup, so that a test hands waterfalls over itself.
class FakeWaterfallSource final : public Velmora::CrossPromo::IWaterfallsSource {
public:
    // Usable between Initialize and Deinitialize, and empty outside that span.
    static inline Velmora::CrossPromo::AdControllerLookup lookup;
    // Counts over the whole process and is not cleared by ScriptedTargets::Reset, so compare it
    // with an earlier reading.
    static inline int deinitialized = 0;

    void Initialize(Velmora::CrossPromo::AdControllerLookup getAdController) override { lookup = std::move(getAdController); }
    void Deinitialize() override {
        lookup = nullptr;
        ++deinitialized;
    }
    void GetSkAdNetworkSignatureAsync(const std::string&, AdUnit, std::uint16_t,
                                      Velmora::CrossPromo::AdSignatureCallback done) override {
        // Answers during the call, with no signature.
        done(nullptr);
    }
};

// Targets whose answer a test scripts; every call is written to `calls` as "<name>".
struct ScriptedTargets {
    using Behaviour = std::function<void(const DisplayedAdInfo&, TargetResultCallback)>;
    static inline std::vector<std::string> calls;
    // Keyed by the same names as calls, such as "impression0" or "click80".
    static inline std::map<std::string, Behaviour> behaviours;

    // The call is noted before the behaviour is looked up, so a target without a script is counted
    // too and then answers false. A behaviour owns done and may keep it to answer later.
    static void Run(const std::string& name, const DisplayedAdInfo& info, TargetResultCallback done) {
        calls.push_back(name);
        const auto found = behaviours.find(name);
        if (found == behaviours.end())
            done(false);
        else
            found->second(info, std::move(done));
    }
    static void Reset() {
        calls.clear();
        // Also drops whatever the behaviours captured, which may refer to locals of a finished
        // test.
        behaviours.clear();
    }
};

// P is both the priority and part of the recorded name, so ScriptedImpressionTarget<-10> writes
// "impression-10".
template <int P> class ScriptedImpressionTarget final : public Velmora::CrossPromo::IImpressionTarget {
public:
    [[nodiscard]] int Priority() const override { return P; }
    void Initialize() override {}
    void Deinitialize() override {}
    void ExecuteImpression(AdUnit, DisplayedAdInfo info, TargetResultCallback done) override {
        ScriptedTargets::Run("impression" + std::to_string(P), info, std::move(done));
    }
};

// The click counterpart, with names such as "click-1000"; both kinds share the one calls list, so
// their relative order can be read from it.
template <int P> class ScriptedClickTarget final : public Velmora::CrossPromo::IClickTarget {
public:
    [[nodiscard]] int Priority() const override { return P; }
    void Initialize() override {}
    void Deinitialize() override {}
    void ExecuteClick(AdUnit, DisplayedAdInfo info, TargetResultCallback done) override {
        ScriptedTargets::Run("click" + std::to_string(P), info, std::move(done));
    }
};

// The cross-promotion types in the process's registry, which configuration nodes are read through.
inline void RegisterCrossPromoOnce() {
    // A local static is initialized once, so every fixture may call this and the global registry
    // is still filled a single time.
    static const bool registered = [] {
        Velmora::CrossPromo::RegisterCrossPromoTypes(Velmora::TypeRegistry::Global());
        return true;
    }();
    (void)registered;
}

// A registry with the contracts, the fake source and two scripted targets per chain (registered
// lowest priority first, so that the sort is seen), and none of the shipped targets.
inline Velmora::TypeRegistry& FakeCrossPromoTypes() {
    // Both statics last until the process ends, so the returned reference stays valid and all
    // tests share one registry. A record added by one test would be seen by the next.
    static Velmora::TypeRegistry& types = []() -> Velmora::TypeRegistry& {
        static Velmora::TypeRegistry made;
        Velmora::RegisterCoreTypes(made);
        made.Record<Velmora::CrossPromo::IWaterfallsSource>("Velmora.CrossPromo.IWaterfallsSource", "Tests").Interface();
        made.Record<Velmora::CrossPromo::IImpressionTarget>("Velmora.CrossPromo.IImpressionTarget", "Tests").Interface();
        made.Record<Velmora::CrossPromo::IClickTarget>("Velmora.CrossPromo.IClickTarget", "Tests").Interface();
        // This is the name that a configuration gives as waterfallsSource to select the fake.
        made.Record<FakeWaterfallSource>("Testing.FakeWaterfallSource", "Tests")
            .Implements<Velmora::CrossPromo::IWaterfallsSource>();
        made.Record<ScriptedImpressionTarget<-10>>("Testing.LowImpressionTarget", "Tests")
            .Implements<Velmora::CrossPromo::IImpressionTarget>();
        made.Record<ScriptedImpressionTarget<0>>("Testing.HighImpressionTarget", "Tests")
            .Implements<Velmora::CrossPromo::IImpressionTarget>();
        made.Record<ScriptedClickTarget<-1000>>("Testing.LowClickTarget", "Tests")
            .Implements<Velmora::CrossPromo::IClickTarget>();
        made.Record<ScriptedClickTarget<80>>("Testing.HighClickTarget", "Tests")
            .Implements<Velmora::CrossPromo::IClickTarget>();
        return made;
    }();
    return types;
}

} // namespace Testing
