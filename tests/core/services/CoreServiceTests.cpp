/*
 * Checks how services start and stop, and what the reflection registry records about service
 * types. Two test doubles stand in for real services: one counts its hook calls, while the other
 * stores the completion callbacks so that a test decides when a start or stop ends. A recorder
 * turns the asynchronous service's events into a list of strings, which lets a test compare the
 * whole sequence at once. The later tests fill a fresh registry with the core types, then check
 * that names stored in attributes lead back to the same type records and that the service
 * interfaces carry the expected configuration.
 */
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "core/services/AsyncCoreService.h"
#include "core/services/CoreService.h"
#include "core/services/ServiceAttributes.h"
#include "core/services/ServiceTypeName.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace Velmora {
namespace {

// The counters move only when a hook runs, so a request that the base class refuses leaves them
// unchanged. That is how the test tells a refused call from one that was carried out.
class CountingService final : public CoreService {
public:
    int starts = 0;
    int stops = 0;

protected:
    void OnInitialize() override { ++starts; }
    void OnDeinitialize() override { ++stops; }
};

// Finishes its start and stop when the test says so.
class ManualAsyncService final : public AsyncCoreService {
public:
    // Holds the callback between OnInitialize and FinishStart. While it is set, the start is still
    // in progress from the base class's point of view.
    std::function<void(bool)> pendingStart;
    std::function<void()> pendingStop;
    int starts = 0;

    // The slot is emptied before the callback runs, so a callback that leads to another start can
    // store a new one without it being wiped afterwards. Calling this with no start pending
    // invokes an empty std::function, which throws std::bad_function_call.
    void FinishStart(bool result) { std::exchange(pendingStart, {})(result); }
    void FinishStop() { std::exchange(pendingStop, {})(); }

protected:
    void OnInitialize(std::function<void(bool)> callback) override {
        ++starts;
        pendingStart = std::move(callback);
    }
    // Only stores the callback, so the stop stays open until FinishStop runs it.
    void OnDeinitialize(std::function<void()> callback) override { pendingStop = std::move(callback); }
};

// Records the order of an asynchronous service's events.
struct EventLog {
    // The handlers capture this, so the log must stay at one address while connected. Tests
    // declare it after the service, which means it is destroyed first and its connections go while
    // the service still exists.
    explicit EventLog(IAsyncCoreService& service)
        : connections{
              service.WillInitialize().Add([this] { events.push_back("WillInitialize"); }),
              service.InitializationSucceeded().Add([this] { events.push_back("InitializationSucceeded"); }),
              service.InitializationFailed().Add([this] { events.push_back("InitializationFailed"); }),
              service.WillDeinitialize().Add([this] { events.push_back("WillDeinitialize"); }),
              service.Deinitialized().Add([this] { events.push_back("Deinitialized"); }),
          } {}
    // Must stay declared before the connections: members are destroyed in reverse order, so the
    // handlers are disconnected before the vector they write to is gone.
    std::vector<std::string> events;
    ScopedConnection connections[5];
};

TEST(CoreServiceTest, DoubleStartsAndStopsAreRefusedWithAWarning) {
    Testing::LogCapture log;
    CountingService service;
    const std::string name = ServiceTypeName(service);
    EXPECT_EQ(name, "Velmora.(anonymous namespace).CountingService");

    // Stopping before any start gives the first expected warning and must not reach the hook. The
    // second Initialize below gives the other one, so starts ends at 1 rather than 2.
    service.Deinitialize();
    EXPECT_EQ(service.stops, 0);
    service.Initialize();
    service.Initialize();
    EXPECT_TRUE(service.IsInitialized());
    EXPECT_EQ(service.starts, 1);
    service.Deinitialize();
    EXPECT_FALSE(service.IsInitialized());
    EXPECT_EQ(service.stops, 1);
    // Compares the full list, so an extra, missing or reordered message fails the test. The valid
    // start and stop must therefore add nothing to the captured log.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "Cannot deinitialize service of type '" + name + "'. It is not initialized.",
                               "Cannot initialize service of type '" + name + "'. It's already initialized.",
                           }));
}

TEST(AsyncCoreServiceTest, StartAndStopReportThroughTheEventsInOrder) {
    ManualAsyncService service;
    EventLog events(service);
    service.Initialize();
    EXPECT_EQ(events.events, std::vector<std::string>{"WillInitialize"});
    EXPECT_FALSE(service.IsInitialized()); // starting
    service.FinishStart(true);
    EXPECT_TRUE(service.IsInitialized());
    // IsInitialized keeps its old value until the matching callback runs: false until
    // FinishStart(true), and true until FinishStop.
    service.Deinitialize();
    EXPECT_TRUE(service.IsInitialized()); // stopping
    service.FinishStop();
    EXPECT_FALSE(service.IsInitialized());
    EXPECT_EQ(events.events, (std::vector<std::string>{"WillInitialize", "InitializationSucceeded",
                                                       "WillDeinitialize", "Deinitialized"}));
}

TEST(AsyncCoreServiceTest, AFailedStartLeavesItStoppedAndASecondStartRunsAgain) {
    ManualAsyncService service;
    EventLog events(service);
    service.Initialize();
    // Reporting false raises InitializationFailed and returns the service to a state where
    // Initialize is accepted, so the hook runs again and starts reaches 2. No Deinitialize is
    // needed in between.
    service.FinishStart(false);
    EXPECT_FALSE(service.IsInitialized());
    service.Initialize();
    EXPECT_EQ(service.starts, 2);
    service.FinishStart(true);
    EXPECT_TRUE(service.IsInitialized());
    EXPECT_EQ(events.events, (std::vector<std::string>{"WillInitialize", "InitializationFailed",
                                                       "WillInitialize", "InitializationSucceeded"}));
}

TEST(AsyncCoreServiceTest, StoppingAStoppedServiceWarnsAndStillReleasesWaiters) {
    Testing::LogCapture log;
    ManualAsyncService service;
    EventLog events(service);
    // Deinitialized is raised during this call, without FinishStop and without a preceding
    // WillDeinitialize. Code waiting for that event is therefore not left hanging when there is
    // nothing to stop.
    service.Deinitialize();
    EXPECT_EQ(events.events, std::vector<std::string>{"Deinitialized"});
    // The two fragments surround the type name in the message, so this test does not depend on how
    // the name is spelled.
    EXPECT_EQ(log.Count("Cannot deinitialize service of type '"), 1u);
    EXPECT_EQ(log.Count("'. It is not initialized."), 1u);

    service.Initialize();
    service.FinishStart(true);
    service.Initialize(); // refused: no second WillInitialize
    EXPECT_EQ(service.starts, 1);
    EXPECT_EQ(log.Count("It's already initialized."), 1u);
}

TEST(ServiceAttributesTest, ListsBuiltFromTypesHoldFullNamesThatResolveBack) {
    TypeRegistry types;
    RegisterCoreTypes(types);
    // The registered name is given explicitly and differs from the one ServiceTypeName yields for
    // the same class. The attribute below must pick up this registered name.
    const TypeInfo& counting =
        types.Record<CountingService>("Tests.CountingService", "Tests").Implements<ICoreService>().Type();
    const TypeInfo* service = types.Find<ICoreService>();
    // Built from type records, the attribute keeps their full names as strings, in the order
    // given.
    const RequiredServicesAttribute required(std::vector<const TypeInfo*>{service, &counting});
    EXPECT_EQ(required.RequiredServicesTypeNames,
              (std::vector<std::string>{"Velmora.ICoreService", "Tests.CountingService"}));
    // Compares addresses, so the name has to resolve to the very record it came from, not merely
    // to one with an equal name.
    EXPECT_EQ(types.GetTypeIncludingFormerNames(required.RequiredServicesTypeNames[0]), service);
    EXPECT_EQ(types.GetTypeIncludingFormerNames(required.RequiredServicesTypeNames[1]), &counting);
    EXPECT_TRUE(RequiredServicesAttribute().RequiredServicesTypeNames.empty());
    // This constructor takes the names as they are; "Some.Name" is not registered in this test and
    // is still kept.
    const InitializeAfterServicesAttribute after(std::vector<std::string>{"Some.Name"});
    EXPECT_EQ(after.ServicesTypeNames, std::vector<std::string>{"Some.Name"});
}

TEST(ServiceTypesTest, FacadeInterfacesCarryTheirKeysDefaultsAndPolicies) {
    TypeRegistry types;
    RegisterCoreTypes(types);
    struct Row {
        const char* name;
        const char* key;
        const char* defaultType;
        bool failCore;
    };
    // Each row pairs an interface with its expected configuration key, default type and failure
    // policy. For example, the first row expects a failed data service start to fail the core
    // start, while the plugins row expects it not to.
    const Row rows[] = {
        {"Velmora.Data.IDataService", "servicesFacade/servicesConfig/dataServiceType",
         "Velmora.Data.DataService", true},
        {"Velmora.IActivityService", "servicesFacade/servicesConfig/activityModuleType",
         "Velmora.ActivityService", true},
        {"Velmora.Plugins.IPluginsService", "servicesFacade/servicesConfig/pluginsServiceType",
         "Velmora.TestPlugins.TestPluginsService", false},
        {"Velmora.IDateTimeProviderService", "servicesFacade/servicesConfig/dateTimeServiceType", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TypeInfo* type = types.GetType(row.name);
        // A failed ASSERT leaves the whole test, not just this row, so later rows go unchecked. It
        // is needed here because the pointer is dereferenced next, and the trace above names the
        // row that failed.
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->IsInterface());
        const auto* key = type->Get<ServiceTypeKeyAttribute>();
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->TypeKey, row.key);
        EXPECT_EQ(key->DefaultType, row.defaultType);
        const auto* policy = type->Get<ServiceInitializationConfigurationAttribute>();
        ASSERT_NE(policy, nullptr);
        EXPECT_EQ(policy->FailCoreInitializationOnServiceInitializationFail, row.failCore);
        EXPECT_TRUE(TypeRegistry::InheritsOrImplements(*type, *types.Find<ICoreService>()));
    }
    // Former aliases derive from the interface they replace.
    const TypeInfo* former = types.GetType("Velmora.Data.IDataModule");
    ASSERT_NE(former, nullptr);
    // The second lookup is dereferenced without a check of its own; the first row of the loop has
    // already asserted that this name resolves.
    EXPECT_TRUE(TypeRegistry::InheritsOrImplements(*former, *types.GetType("Velmora.Data.IDataService")));
    EXPECT_EQ(former->Get<ServiceTypeKeyAttribute>(), nullptr); // not inherited
}

} // namespace
} // namespace Velmora
