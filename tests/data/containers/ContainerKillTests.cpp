#include "data/containers/DataContainerUtility.h"

#include "data/containers/StringSerializedDataContainer.h"
#include "data/properties/SmartPropertyTypes.h"
#include "runtime/prefs/PreferencesStore.h"
#include "tests/data/support/DataFolders.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Velmora::Data;
using Velmora::SmartProperty;

// A player's progress where every field carries the generation of the save that wrote it. The
// notes make the stored text span two or three chunks of the chunked container, their number
// changing with the generation so that saves also grow and shrink the chunk list.
struct Progress {
    std::int64_t generation = 0;
    std::int32_t level = 0;
    std::string label;
    std::vector<std::int64_t> history;
    std::vector<std::string> notes;
    bool operator==(const Progress&) const = default;

    static Progress Of(std::int32_t generation) {
        const std::string mark = "generation " + std::to_string(generation);
        Progress progress{generation, generation, mark, std::vector<std::int64_t>(500, generation), {}};
        const int noteCount = 2000 + generation % 3 * 1000;
        progress.notes.reserve(noteCount);
        for (int i = 0; i < noteCount; ++i) {
            std::string note = mark + " note " + std::to_string(i) + ' ';
            note.resize(140, '.');
            progress.notes.push_back(std::move(note));
        }
        return progress;
    }
};

constexpr const char* ProgressKey = "progress";
constexpr const char* GenerationKey = "generation";

// The exit status of a child that stopped by itself instead of being killed.
enum class ChildExit : int { OpenFailed = 2, LoadFailed = 3, SaveFailed = 4, ReportFailed = 5 };

class ContainerKillTest : public ::testing::Test {
protected:
    ContainerKillTest() {
        registry.types.Record<Progress>("Tests.Progress", "Tests")
            .Field("generation", &Progress::generation)
            .Field("level", &Progress::level)
            .Field("label", &Progress::label)
            .Field("history", &Progress::history)
            .Field("notes", &Progress::notes);
        RegisterSmartPropertyType<Progress>(registry.types);
        Runtime::PreferencesStore::ResetInstance();
        DataTesting::UseFoldersBelow(folder.Path());
    }
    ~ContainerKillTest() override { Runtime::PreferencesStore::ResetInstance(); }

    static Runtime::PreferencesStore& Store() { return Runtime::PreferencesStore::Instance(); }

    // A container over the process's store, which the caller has opened.
    std::shared_ptr<DataContainer> Container(const DataContainerConfiguration& configuration) {
        auto container = DataContainerUtility::CreateFromConfiguration(configuration, "", registry.types);
        bool initialized = false;
        container->Initialize(false, [&](bool success) { initialized = success; });
        container->SerializeOnThread = false;
        return initialized ? container : nullptr;
    }

    // The generation a container holds (0 when empty); false when what it holds is not one whole
    // generation.
    static bool LoadedGeneration(DataContainer& container, std::int32_t& generation) {
        PropertiesDataMap loaded;
        if (!container.TryLoadAll(loaded, nullptr))
            return false;
        if (loaded.empty()) {
            generation = 0;
            return true;
        }
        if (loaded.size() != 2 || !loaded.contains(ProgressKey) || !loaded.contains(GenerationKey))
            return false;
        const auto* progress =
            dynamic_cast<const SmartProperty<Progress>*>(loaded[ProgressKey]->property.get());
        const auto* number =
            dynamic_cast<const SmartProperty<std::int32_t>*>(loaded[GenerationKey]->property.get());
        if (progress == nullptr || number == nullptr)
            return false;
        generation = number->Value();
        return progress->Value() == Progress::Of(generation);
    }

    // Opens the store, loads the container, then sets and saves the next generation forever,
    // writing each saved generation to `reports`. Runs in a forked child; never returns.
    [[noreturn]] void SaveForever(const DataContainerConfiguration& configuration, int reports) {
        if (!Store().Open(folder / "data"))
            _exit(static_cast<int>(ChildExit::OpenFailed));
        const auto container = Container(configuration);
        std::int32_t generation = 0;
        if (!container || !LoadedGeneration(*container, generation))
            _exit(static_cast<int>(ChildExit::LoadFailed));
        auto progress = std::make_shared<PropertyData>();
        progress->Key = ProgressKey;
        auto number = std::make_shared<PropertyData>();
        number->Key = GenerationKey;
        const PropertiesDataMap data{{ProgressKey, progress}, {GenerationKey, number}};
        for (;;) {
            ++generation;
            progress->property = std::make_shared<SmartProperty<Progress>>(Progress::Of(generation));
            number->property = std::make_shared<SmartProperty<std::int32_t>>(generation);
            bool saved = false;
            container->SaveAll(data, true, [&](bool success, const std::string&) { saved = success; });
            if (!saved)
                _exit(static_cast<int>(ChildExit::SaveFailed));
            if (write(reports, &generation, sizeof generation) != sizeof generation)
                _exit(static_cast<int>(ChildExit::ReportFailed));
        }
    }

    DataTesting::DataTypes registry;
    DataConfigNode config;
    Testing::TempDir folder;
};

// A child saves in a loop and is killed with SIGKILL at a random moment, always after its first
// save so that every round advances. A fresh container over the reopened store must then load
// exactly the last generation the child reported or the one it was saving, whole, and the
// database must be sound.
TEST_F(ContainerKillTest, KillDuringSaveLeavesTheLastOrThePreviousGeneration) {
    DataContainerConfiguration localJson = config.dataContainers.front();
    localJson.dataContainerDefinitionHistory.back().serializationFormat = SerializationFormat::Json;
    struct Case {
        const char* name;
        const DataContainerConfiguration& configuration;
        // The chunk index of a chunked container; empty for one stored key per property.
        std::string indexKey;
    };
    const Case cases[] = {
        {"Local, binary chunks", config.dataContainers.front(), "dict_formatter_meta_0"},
        {"Local, JSON chunks", localJson, "dict_formatter_meta_0"},
        {"Internal, JSON per key", *config.internalDataContainer, ""},
    };
    constexpr int rounds = 24;
    std::mt19937 random(20261227u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder / "data");
        std::int32_t known = 0;
        std::size_t mostChunks = 0;
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            int reports[2];
            ASSERT_EQ(pipe(reports), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(reports[0]);
                SaveForever(c.configuration, reports[1]);
            }
            close(reports[1]);

            // The first report (or the end of the pipe, if the child failed) comes however loaded the
            // machine is; the kill then lands at a random point of a later save.
            std::int32_t lastSaved = known;
            const bool reported = read(reports[0], &lastSaved, sizeof lastSaved) == sizeof lastSaved;
            if (reported)
                usleep(static_cast<useconds_t>(random() % 40'000));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            for (std::int32_t generation = 0;
                 read(reports[0], &generation, sizeof generation) == sizeof generation;)
                lastSaved = generation;
            close(reports[0]);
            ASSERT_TRUE(reported && WIFSIGNALED(status))
                << "the child stopped by itself with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

            {
                const auto opened = Store().Open(folder / "data");
                ASSERT_TRUE(opened) << opened.message;
                const auto container = Container(c.configuration);
                ASSERT_TRUE(container);
                std::int32_t found = -1;
                ASSERT_TRUE(LoadedGeneration(*container, found)) << "not one whole generation";
                EXPECT_TRUE(found == lastSaved || found == lastSaved + 1) << found << " after " << lastSaved;
                const auto integrity = Store().CheckIntegrity();
                EXPECT_TRUE(integrity) << integrity.message;

                // The index names every chunk there is, and no chunk of a longer earlier text is left.
                if (!c.indexKey.empty()) {
                    const std::string index = Store().GetString(c.indexKey);
                    const auto chunks =
                        static_cast<std::size_t>(std::count(index.begin(), index.end(), ';')) + 1;
                    for (std::size_t n = 0; n < chunks + 2; ++n) {
                        EXPECT_EQ(Store().HasKey("chunk_0_" + std::to_string(n)), n < chunks) << n;
                    }
                    mostChunks = std::max(mostChunks, chunks);
                }
                known = found;
            }
            Runtime::PreferencesStore::ResetInstance(); // frees the folder for the next child
        }
        EXPECT_GE(known, rounds); // every child saved at least once
        if (!c.indexKey.empty()) {
            EXPECT_GE(mostChunks, 3u);
        }
    }
}

} // namespace
