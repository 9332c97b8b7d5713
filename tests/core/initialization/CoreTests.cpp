/*
 * Exercises how Core starts, stops and publishes services, with stub services that write what
 * happens to them into one shared event list. The fixture owns a type registry; Ship writes a
 * configuration into a temporary directory and binds Core to that registry, and Start runs
 * Initialize and returns its answer. A test that needs its own services adds them before shipping,
 * then starts Core and compares events, log lines and Core's state. That state, the resources, the
 * event list and the scripted handler's fields outlive a single test, so the fixture puts them
 * back around each one.
 */
#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/Exceptions.h"
#include "core/host/BehaviourHostService.h"
#include "core/reflection/CoreTypes.h"
#include "core/services/AsyncCoreService.h"
#include "core/services/CoreService.h"
#include "core/services/ServiceAttributes.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Resources.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace Velmora {
namespace {

// Core creates the services from their recorded types, so a test holds no instance to ask; this
// static gives them one list to write to.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// The number makes each instantiation a C++ type of its own, so that GetService<Service<2>>() can
// pick one out, and it also marks the events: Service<3> writes "start 3".
template <int N> class Service : public CoreService {
protected:
    void OnInitialize() override { Events().push_back("start " + std::to_string(N)); }
    void OnDeinitialize() override { Events().push_back("stop " + std::to_string(N)); }
};
class FailingService : public AsyncCoreService {
protected:
    void OnInitialize(std::function<void(bool)> callback) override { callback(false); }
    void OnDeinitialize(std::function<void()> callback) override { callback(); }
};
// Notes at its stop whether the object "Keeper" is still found.
class KeeperWatchingService : public CoreService {
protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {
        Events().push_back(Runtime::World::Current().Find("Keeper") != nullptr ? "stop, keeper there"
                                                                               : "stop, keeper gone");
    }
};
class ThrowingService : public CoreService {
protected:
    void OnInitialize() override { throw std::runtime_error("boom"); }
    void OnDeinitialize() override {}
};

// Answers as the test says: at once, from a worker thread, or never.
class ScriptedHandler : public Initialization::IRemoteConfigHandler {
public:
    // Static because Core makes the handler from its type name, and the test must steer it without
    // holding the object.
    static inline bool awaitable = true;
    static inline std::function<void()> pending;
    [[nodiscard]] bool IsAwaitable() const override { return awaitable; }
    // Only stores the callback and never calls it, so a waiting start stays open until the test
    // runs pending or the timeout passes.
    void Initialize(std::function<void()> callback) override { pending = std::move(callback); }
    void Deinitialize(std::function<void()> callback) override { callback(); }
};

class CoreTest : public ::testing::Test {
protected:
    CoreTest() {
        RegisterCoreTypes(types);
        types.Record<ScriptedHandler>("Tests.ScriptedHandler", "Tests")
            .Implements<Initialization::IRemoteConfigHandler>();
        Events().clear();
        ScriptedHandler::pending = {};
        ScriptedHandler::awaitable = true;
        Utility::ThreadUtility::SetMainThreadId();
    }
    // Runs before the members are destroyed: Core was bound to types and the resources to dir, so
    // both are turned away while these still exist.
    ~CoreTest() override {
        Core::Reset();
        Runtime::SetCurrentResources(Runtime::Resources(Runtime::Resources::BesideExecutable()));
    }
    // Ships `facade` as the "servicesFacade" node and binds Core to this test's types.
    // Automatic starts are off unless the node says otherwise.
    void Ship(std::string facade) {
        // The setting goes in right after the opening brace, so facade must begin with one. An
        // empty object gets no comma, while {"a":1} needs one between the new member and "a".
        if (facade.find("initializeCoreAutomatically") == std::string::npos)
            facade.insert(1, facade == "{}" ? R"("initializeCoreAutomatically":false)"
                                            : R"("initializeCoreAutomatically":false,)");
        std::filesystem::create_directories(dir / "Core");
        // The logger node passes every severity, so that the start-up's info lines reach the log.
        std::ofstream(dir / "Core" / "config.json")
            << R"({"diagnostics":{"throwExceptions":false},)"
            << R"("Velmora.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode, Core":)"
            << R"({"releaseBuildFilterSettings":{"typeFilter":2147483647}},"servicesFacade":)" << facade
            << "}";
        // The stream above was a temporary that closed at the end of its statement, so the file is
        // complete before the resources point to it.
        Runtime::SetCurrentResources(Runtime::Resources(dir.Path()));
        Core::Reset(types);
    }
    template <typename T> const TypeInfo& Add(const std::string& name) {
        return types.Record<T>(name, "Tests").template Implements<ICoreService>();
    }
    // An empty result means that the callback had not run when Initialize returned, which is not
    // the same as a failure. The callback writes to a local, so this helper is for starts that
    // answer within the call.
    std::optional<bool> Start() {
        std::optional<bool> result;
        Core::Initialize([&](bool ok) { result = ok; });
        return result;
    }

    Runtime::TestHost host; // the behaviour host needs a world
    Testing::TempDir dir;
    TypeRegistry types;
    Testing::LogCapture log;
};

// A is service 1, B 2, C 3 and D 4. They are recorded as C, B, D, A, so the expected 1, 2, 3, 4
// cannot come from the order of recording: A must precede B, and B must precede C.
TEST_F(CoreTest, ServicesStartInDependencyOrderAndStopInReverse) {
    // Listed C, B, A: B requires A, C starts after B, D is independent.
    types.Record<Service<3>>("Tests.C", "Tests")
        .Implements<ICoreService>()
        .With(RequiredServicesAttribute())
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{"Tests.B"}));
    types.Record<Service<2>>("Tests.B", "Tests")
        .Implements<ICoreService>()
        .With(RequiredServicesAttribute(std::vector<std::string>{"Tests.A"}));
    types.Record<Service<4>>("Tests.D", "Tests").Implements<ICoreService>();
    types.Record<Service<1>>("Tests.A", "Tests").Implements<ICoreService>();
    Ship(R"({"initializeCoreAutomatically":false})");
    EXPECT_EQ(Start(), true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"start 1", "start 2", "start 3", "start 4"}));
    EXPECT_EQ(log.Matching("Initialize service of type 'Tests."),
              (std::vector<std::string>{
                  "Initialize service of type 'Tests.A'", "Initialize service of type 'Tests.B'",
                  "Initialize service of type 'Tests.C'", "Initialize service of type 'Tests.D'"}));
    EXPECT_TRUE(log.Contains("'Core' initialization finished with success."));
    EXPECT_NE(Core::GetService<Service<2>>(), nullptr);
    EXPECT_EQ(Start(), true); // already up: called back at once

    Events().clear();
    bool stopped = false;
    Core::Deinitialize([&] { stopped = true; });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Events(), (std::vector<std::string>{"stop 4", "stop 3", "stop 2", "stop 1"}));
    EXPECT_EQ(Core::GetService<Service<2>>(), nullptr);
}

// Each row fills a fresh registry, ships a facade and names the answer and one log text that must
// appear. A failed start must leave Core neither initialized nor initializing, so that a second
// start runs and gives an answer of its own.
TEST_F(CoreTest, StartUpFailuresClearTheFlagsAndAllowARetry) {
    struct Case {
        const char* name;
        std::function<void(TypeRegistry&)> add;
        const char* facade;
        std::optional<bool> expected;
        const char* logged;
    };
    const Case cases[] = {
        {"a missing required service",
         [](TypeRegistry& t) {
             t.Record<Service<1>>("Tests.Needy", "Tests")
                 .Implements<ICoreService>()
                 .With(RequiredServicesAttribute(std::vector<std::string>{"Tests.Absent"}));
         },
         "{}", false,
         "Cannot Initialize Core. Services required by 'Tests.Needy' are not set up correctly.\nMissing "
         "required "
         "services: 'Tests.Absent'.\nCheck Service Facade Config Node, install missing services or remove "
         "redundant "
         "implementations of services."},
        {"a cycle",
         [](TypeRegistry& t) {
             t.Record<Service<1>>("Tests.X", "Tests")
                 .Implements<ICoreService>()
                 .With(RequiredServicesAttribute(std::vector<std::string>{"Tests.Y"}));
             t.Record<Service<2>>("Tests.Y", "Tests")
                 .Implements<ICoreService>()
                 .With(RequiredServicesAttribute(std::vector<std::string>{"Tests.X"}));
         },
         "{}", false, "Core initialization failed. Cyclic dependency between services found. "},
        {"a stopping failure",
         [](TypeRegistry& t) {
             t.Record<FailingService>("Tests.Failing", "Tests")
                 .Implements<IAsyncCoreService>()
                 .With(ServiceInitializationConfigurationAttribute(true));
         },
         "{}", false, "Core initialization failed. Service that failed to initialize is 'Tests.Failing'"},
        {"the same failure, ignored",
         [](TypeRegistry& t) {
             // Recorded just as in the row above; only the facade's ignore list turns the answer
             // from false to true.
             t.Record<FailingService>("Tests.Failing", "Tests")
                 .Implements<IAsyncCoreService>()
                 .With(ServiceInitializationConfigurationAttribute(true));
         },
         R"({"ignoredInitializationFailureTypes":["Tests.Failing"]})", true,
         "Initialize service of type 'Tests.Failing'"},
        {"a failure without a stopping policy",
         [](TypeRegistry& t) {
             t.Record<FailingService>("Tests.Failing", "Tests").Implements<IAsyncCoreService>();
         },
         "{}", true, "Initialize service of type 'Tests.Failing'"},
        {"a service whose start throws",
         [](TypeRegistry& t) {
             // No stopping attribute here, yet the start fails: a thrown error is treated unlike
             // an answer of false, and its text reaches the log.
             t.Record<ThrowingService>("Tests.Throwing", "Tests").Implements<ICoreService>();
         },
         "{}", false, "Service 'Tests.Throwing' raised an error while initializing:\nboom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows reuse names such as Tests.Failing, so the registry is torn down and built again in
        // the same place, and each row starts with the core types alone.
        types.~TypeRegistry();
        new (&types) TypeRegistry();
        RegisterCoreTypes(types);
        c.add(types);
        Ship(c.facade);
        log.Clear();
        int failed = 0;
        // Connected before Start, because these starts answer within the call and a later watcher
        // would miss the event.
        const ScopedConnection watch = Core::InitializationFailed.Add([&] { ++failed; });
        EXPECT_EQ(Start(), c.expected);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(Core::IsInitialized(), *c.expected);
        EXPECT_FALSE(Core::IsInitializing());
        EXPECT_EQ(failed, *c.expected ? 0 : 1);
        if (!*c.expected) {
            EXPECT_EQ(Start(), false); // a later start is accepted and tried again
        }
        // Resets Core before the next round destroys the registry that Ship bound it to.
        Core::Reset();
    }
}

// The test records no service of its own, so the behaviour host comes from the core types. A type
// name that is not found leaves the service unpublished and logs a message, but the start still
// answers true.
TEST_F(CoreTest, FacadeServicesComeFromTheConfigurationAndArePublished) {
    struct Case {
        const char* facade;
        bool published;
        const char* logged;
    };
    const Case cases[] = {
        {R"({})", true, nullptr}, // the interface's default implementation
        {R"({"servicesConfig":{"behaviourHostServiceType":"Tests.Nowhere"}})", false,
         "The reflected type Tests.Nowhere was not found in Assembly."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facade);
        Ship(c.facade);
        log.Clear();
        EXPECT_EQ(Start(), true);
        EXPECT_EQ(Core::BehaviourHost() != nullptr, c.published);
        EXPECT_EQ(Core::GetService<Engine::IBehaviourHostService>(), Core::BehaviourHost());
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        Core::Deinitialize();
        EXPECT_EQ(Core::BehaviourHost(), nullptr);
        Core::Reset();
    }
}

TEST_F(CoreTest, AnAwaitableHandlerGatesTheStartUntilItAnswersOrTimesOut) {
    Add<Service<1>>("Tests.A");
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "answered from a worker" : "never answered");
        Events().clear();
        Ship(R"({"remoteConfigHandlerTypeName":"Tests.ScriptedHandler","waitForRemoteConfig":true,)"
             R"("waitForRemoteConfigTimeout":1})");
        log.Clear();
        // Declared out here because the answer comes after Initialize has returned, during the
        // frames run below.
        std::optional<bool> result;
        Core::Initialize([&](bool ok) { result = ok; });
        std::optional<bool> second;
        Core::Initialize([&](bool ok) { second = ok; }); // joins the running start
        host.RunFrames(3);
        EXPECT_TRUE(Events().empty());
        // Running an empty function on the worker would throw there and end the whole process, so
        // the test stops here instead.
        ASSERT_TRUE(ScriptedHandler::pending);
        if (answers) {
            std::thread worker(ScriptedHandler::pending);
            // Once the worker is joined the answer has been given; the results are checked after
            // one more frame on the test thread.
            worker.join();
            host.RunFrames(1);
            EXPECT_FALSE(log.Contains("Remote config did not arrive"));
        } else {
            // Runs 0.2 seconds past the timeout of 1 second, after which the start goes on without
            // the answer and still succeeds.
            host.RunFor(1.2);
            EXPECT_TRUE(log.Contains("Remote config did not arrive within 1 s."));
        }
        EXPECT_EQ(result, true);
        EXPECT_EQ(second, true);
        EXPECT_EQ(Events(), std::vector<std::string>{"start 1"});
        Core::Reset();
    }
}

// The handler still calls itself awaitable, so the facade's waitForRemoteConfig alone drops the
// wait. The fixture emptied pending and it stays empty, although the handler exists.
TEST_F(CoreTest, WithoutWaitingTheHandlerGetsNoCallbackAndServicesStartAtOnce) {
    Add<Service<1>>("Tests.A");
    Ship(R"({"remoteConfigHandlerTypeName":"Tests.ScriptedHandler","waitForRemoteConfig":false})");
    EXPECT_EQ(Start(), true);
    EXPECT_FALSE(ScriptedHandler::pending);
    EXPECT_NE(Core::RemoteConfigHandler(), nullptr);
}

// Nothing is running, but the callback and the Deinitialized event still come, so a caller waiting
// on either is not left hanging.
TEST_F(CoreTest, StoppingBeforeAnyStartWarnsAndStillCallsBack) {
    Ship("{}");
    int deinitialized = 0;
    const ScopedConnection watch = Core::Deinitialized.Add([&] { ++deinitialized; });
    bool called = false;
    Core::Deinitialize([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(deinitialized, 1);
    EXPECT_TRUE(log.Contains("Cannot start deinitialization process until Core is initialized."));
}

TEST_F(CoreTest, TheCoreSceneOutlivesSceneLoadsAndItsRootsAreDestroyedBeforeTheServicesStop) {
    Add<KeeperWatchingService>("Tests.Watcher");
    Ship("{}");
    EXPECT_EQ(Start(), true);
    const Runtime::Scene scene = Core::Scene();
    ASSERT_TRUE(scene.isValid());
    EXPECT_EQ(scene.name, "Core");
    EXPECT_EQ(Core::Scene().handle, scene.handle);
    EXPECT_NE(scene.handle, host.scenes().GetActiveScene().handle);

    Runtime::World& world = host.world();
    Runtime::GameObject& keeper = world.CreateGameObject("Keeper");
    world.CreateGameObject("Part").transform().SetParent(&keeper.transform());
    // Only the root is moved; Part is its child and goes with it, while Bystander stays behind and
    // is lost when Menu loads.
    world.MoveGameObjectToScene(keeper, scene.handle);
    world.CreateGameObject("Bystander");
    host.scenes().AddScene("Menu", {});
    host.scenes().LoadScene("Menu");
    host.RunFrames(1);
    ASSERT_NE(world.Find("Keeper"), nullptr);
    EXPECT_EQ(world.Find("Keeper/Part")->sceneHandle(), scene.handle);
    EXPECT_EQ(world.Find("Bystander"), nullptr);
    EXPECT_EQ(world.GetRootGameObjects(scene.handle), std::vector<Runtime::GameObject*>{&keeper});

    // Follows the object itself and not its name: during the stop the name already finds nothing,
    // and after one more frame this reference is empty too.
    const Runtime::Ref<Runtime::GameObject> kept(&keeper);
    Core::Deinitialize();
    EXPECT_EQ(Events(), std::vector<std::string>{"stop, keeper gone"});
    host.RunFrames(1);
    EXPECT_FALSE(kept);
}

TEST_F(CoreTest, AServiceSetByHandIsServedUntilAStartPublishesItsOwn) {
    Ship("{}");
    // The test's own reference keeps this object alive, so its address cannot be reused and a
    // different pointer after the start proves a different object.
    const auto byHand = std::make_shared<Engine::BehaviourHostService>();
    Core::BehaviourHost(byHand);
    EXPECT_EQ(Core::BehaviourHost(), byHand.get());
    EXPECT_EQ(Start(), true);
    ASSERT_NE(Core::BehaviourHost(), nullptr);
    EXPECT_NE(Core::BehaviourHost(), byHand.get());
    Core::Deinitialize();
    EXPECT_EQ(Core::BehaviourHost(), nullptr);
    Core::BehaviourHost(nullptr);
    EXPECT_EQ(Core::BehaviourHost(), nullptr);
}

} // namespace
} // namespace Velmora
