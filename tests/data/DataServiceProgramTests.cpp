#include "data/DataService.h"

#include "core/engine/Application.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/platform/Folders.h"
#include "runtime/prefs/PreferencesStore.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/support/FileText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace Velmora::Data;

// The containers rovanto ships ("Local" and "Cloud") over the store in `folder`, as a run of the
// program opens them.
class ShippedContainers {
public:
    ShippedContainers(Velmora::TypeRegistry& types, const std::filesystem::path& folder) {
        Runtime::PreferencesStore::ResetInstance();
        EXPECT_TRUE(Runtime::PreferencesStore::Instance().Open(folder));
        Runtime::Folders folders;
        folders.data = folder;
        folders.persistent = folder;
        folders.cache = folder / "cache";
        Runtime::SetCurrentFolders(folders);
        Velmora::Engine::Application::CacheRuntimeValues();
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        auto node = std::make_shared<DataConfigNode>();
        auto& cloud = node->dataContainers.emplace_back(node->dataContainers.front());
        cloud.key = "Cloud";
        cloud.uniqueDataIdentifier = "1";
        node->defaultCloudDataContainerKey = "Cloud";
        for (auto& container : node->dataContainers)
            container.savingMode = SavingMode::ManualOnly;
        service = std::make_unique<DataService>(types);
        service->UseConfigNode(node);
        service->Initialize();
    }
    ~ShippedContainers() {
        service->Deinitialize();
        service.reset();
        Runtime::PreferencesStore::ResetInstance();
    }
    std::unique_ptr<DataService> service;
};

TEST(DataServiceProgramTest, AHeadlessRunReadsWhatWasStoredAndWritesItBackIntact) {
    ASSERT_TRUE(std::filesystem::exists(Testing::ProgramPath()));
    DataTesting::DataTypes registry;
    Testing::TempDir data;
    {
        ShippedContainers before(registry.types, data.Path());
        before.service->GetProperty<std::string>("Game-SaveData4", "", "Cloud")->Value("level 3");
        before.service->GetProperty<float>("musicVolume", 1.0f, "Local")->Value(0.5f);
        before.service->SaveAllImmediately();
    }
    // Each run loads both containers and saves them again at quit: a run that did not read them
    // back would write them empty.
    for (int run = 0; run < 2; ++run) {
        Testing::Child child =
            Testing::Child::Spawn({Testing::ProgramPath().string(), "--headless", "--frames", "60",
                                   "--data-dir", data.Path().string(), "--log-level", "info"},
                                  "", data / "errors.txt");
        ASSERT_EQ(child.Wait(), 0) << Testing::ReadFile(data / "errors.txt");
        const std::string log = Testing::ReadFile(data / "errors.txt");
        EXPECT_NE(log.find("Data container controller 'Cloud' initialization succeeded"), std::string::npos)
            << log;
        EXPECT_NE(log.find("Saving data container 'Cloud'"), std::string::npos) << log;
        EXPECT_EQ(log.find("corrupted"), std::string::npos) << log;
    }
    ShippedContainers after(registry.types, data.Path());
    EXPECT_EQ(after.service->GetProperty<std::string>("Game-SaveData4", "", "Cloud")->Value(), "level 3");
    EXPECT_EQ(after.service->GetProperty<float>("musicVolume", 1.0f, "Local")->Value(), 0.5f);
    const auto integrity = Runtime::PreferencesStore::Instance().CheckIntegrity();
    EXPECT_TRUE(integrity.succeeded) << integrity.message;
}

} // namespace
