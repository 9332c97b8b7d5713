/*
 * Runs the built program twice without a window over a data folder filled in this process, then
 * reads the folder again here. The values go from a first set of containers to disk, through two
 * child processes that load and save them, and into a second set. The inner block ends the first
 * set before a child starts, so the two do not work on the folder at the same time.
 */
#include "data/DataService.h"

#include "core/engine/Application.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/platform/Folders.h"
#include "runtime/prefs/PreferencesStore.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/data/support/ShippedContainers.h"
#include "tests/support/FileText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace Velmora::Data;
using DataTesting::ShippedContainers;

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
        // The log is complete only once the child has ended, and a failed run stops the test
        // before its output is searched.
        ASSERT_EQ(child.Wait(), 0) << Testing::ReadFile(data / "errors.txt");
        const std::string log = Testing::ReadFile(data / "errors.txt");
        EXPECT_NE(log.find("Data container controller 'Cloud' initialization succeeded"), std::string::npos)
            << log;
        // Without proof of a save, the final comparison would also pass for a run that left the
        // store untouched.
        EXPECT_NE(log.find("Saving data container 'Cloud'"), std::string::npos) << log;
        EXPECT_EQ(log.find("corrupted"), std::string::npos) << log;
    }
    ShippedContainers after(registry.types, data.Path());
    EXPECT_EQ(after.service->GetProperty<std::string>("Game-SaveData4", "", "Cloud")->Value(), "level 3");
    // 0.5 has an exact float form, so plain equality holds, and it differs from the default 1.0,
    // which a lost record would give.
    EXPECT_EQ(after.service->GetProperty<float>("musicVolume", 1.0f, "Local")->Value(), 0.5f);
    const auto integrity = Runtime::PreferencesStore::Instance().CheckIntegrity();
    EXPECT_TRUE(integrity.succeeded) << integrity.message;
}

} // namespace
