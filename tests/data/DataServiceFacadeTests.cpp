/*
 * Drives the data service through its IDataService interface. The first test follows one temporary
 * property from its creation until a container takes it over, and asks for types, providers and
 * container states on the way. The second runs each deprecated clear form against a started Core
 * and counts the stop and start signals it causes. That test replaces process-wide state, the
 * current resources and the Core, and puts both back at its end.
 */
#include "data/DataService.h"

#include "core/Core.h"
#include "core/reflection/CoreTypes.h"
#include "data/providers/PreferencesDataProvider.h"
#include "runtime/platform/Resources.h"
#include "tests/data/support/DataServiceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Velmora::Data;
using Velmora::Core;

// What callers reach through the facade alone, without the concrete service.
class DataServiceFacadeTest : public DataTesting::DataServiceFixture {
protected:
    // Has to be set before Start, so that saving in these tests does not move to another thread.
    DataServiceFacadeTest() { node->dataContainers.front().serializeOnThread = false; }
};

TEST_F(DataServiceFacadeTest, TemporaryPropertiesTypesProvidersAndTheDeprecatedFormsAreServed) {
    const auto service = Start();
    IDataService& data = *service;

    const auto streak = data.GetTemporaryProperty<int>("streak", 3);
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(streak->Value(), 3);
    // A second request hands out the existing object, so the other default, 8, has no effect and
    // the value stays 3.
    EXPECT_EQ(data.GetTemporaryProperty<int>("streak", 8), streak);
    // Asking for the same key with another type gives null and a log entry, not an exception.
    EXPECT_EQ(data.GetTemporaryProperty<std::string>("streak"), nullptr);
    EXPECT_TRUE(log.Contains("Property with Key 'streak' was already created with different type"));
    EXPECT_FALSE(data.GetProperties("Local").contains("streak")) << "a temporary property has no container";
    EXPECT_EQ(data.GetPropertyType("streak"), registry.types.Find<Velmora::SmartProperty<int>>());
    EXPECT_EQ(data.GetPropertyValueType("streak"), &registry.types.Of<int>());
    EXPECT_EQ(data.GetPropertyType("unknown"), nullptr);
    EXPECT_EQ(data.GetPropertyValueType("unknown"), nullptr);
    // Naming a container adopts the temporary property: the pointer stays the same, so earlier
    // holders keep a live property, and "Local" now lists it.
    EXPECT_EQ(data.GetProperty<int>("streak", 0, "Local"), streak);
    EXPECT_EQ(data.GetProperties("Local").at("streak"), streak);

    data.SetPropertyValue<int>("coins", 4, "Local");
    EXPECT_EQ(data.GetProperty<int>("coins", 0, "Local")->Value(), 4);

    EXPECT_TRUE(data.IsPersistanceSupported("Local"));
    // No fixed answer is expected for an unknown container, only that both questions agree.
    EXPECT_EQ(data.IsPersistanceSupported("Nowhere"), data.IsContainerAvailable("Nowhere"));
    EXPECT_NE(std::dynamic_pointer_cast<PreferencesDataProvider>(data.GetDataProvider("Local")), nullptr);
    EXPECT_EQ(data.GetDataProvider("Nowhere"), nullptr);
    EXPECT_FALSE(data.IsResolvingConflict());
}

// The deprecated clear-and-quit forms clear and restart the framework; the application goes on.
TEST_F(DataServiceFacadeTest, ClearAndQuitClearsAndRestartsTheFrameworkWithoutQuitting) {
    // The clear calls restart the Core for real, so its configuration has to lie below the current
    // resources before the first case runs.
    std::filesystem::create_directories(folder / "resources" / "Core");
    // The logger node passes every severity, as the other tests of the process expect.
    std::ofstream(folder / "resources" / "Core" / "config.json")
        << R"({"diagnostics":{"throwExceptions":false},"servicesFacade":{"initializeCoreAutomatically":false},)"
        << R"("Velmora.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode, Core":)"
        << R"({"releaseBuildFilterSettings":{"typeFilter":2147483647}}})";
    Runtime::SetCurrentResources(Runtime::Resources(folder / "resources"));
    Velmora::TypeRegistry coreTypes;
    Velmora::RegisterCoreTypes(coreTypes);

    const std::vector<std::pair<std::string, std::function<void(IDataService&)>>> cases = {
        {"ClearAllAndQuit",
         [](IDataService& data) {
             data.ClearAllAndQuit();
         }},
        {"ClearAndQuit",
         [](IDataService& data) {
             data.ClearAndQuit("Local");
         }},
    };
    for (const auto& [name, clear] : cases) {
        SCOPED_TRACE(name);
        Core::Reset(coreTypes);
        // Declared before the connections, so the counters outlive the handlers that refer to
        // them.
        int stopped = 0;
        int started = 0;
        const Velmora::ScopedConnection stopping = Core::WillDeinitialize.Add([&] { ++stopped; });
        const Velmora::ScopedConnection starting = Core::InitializationSucceeded.Add([&] { ++started; });
        auto service = Start();
        service->GetProperty<int>("coins", 0, "Local")->Value(4);
        service->SaveImmediately("Local");
        // The counts are read before the round's own Core::Deinitialize, so they cover this call
        // alone.
        clear(*service);
        EXPECT_EQ(stopped, 1);
        EXPECT_EQ(started, 1);
        EXPECT_TRUE(Core::IsInitialized());
        service->Deinitialize();
        // A new service reads from the store: 0 is the default, while 4 would mean that the saved
        // value survived the clear.
        service = Start();
        EXPECT_EQ(service->GetProperty<int>("coins", 0, "Local")->Value(), 0);
        service->Deinitialize();
        Core::Deinitialize();
    }
    Core::Reset();
    Runtime::SetCurrentResources(Runtime::Resources(Runtime::Resources::BesideExecutable()));
}

} // namespace
