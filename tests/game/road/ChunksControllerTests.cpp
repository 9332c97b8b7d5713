/*
 * Drives the road strip, a row of seven chunks running towards negative x, whose rearmost chunk is
 * moved to the front as the followed car goes on. The fixture registers the types and a small JSON
 * template, then places a road, a car and a reflection probe in a test world. Tests load a
 * template by path, move the car or switch the camera, and read the chunks back in strip order.
 * Templates live in a static store, so they are cleared afterwards. The last test loads the
 * shipped chunks from the resource folder instead.
 */
#include "game/road/ChunksController.h"

#include "core/engine/SceneObjectTemplates.h"
#include "game/GameComponentTypes.h"
#include "core/reflection/CoreTypes.h"
#include "data/DataTypes.h"
#include "game/GameTypes.h"
#include "game/records/GameEnums.h"
#include "game/road/Chunk.h"
#include "game/templates/TemplateLoader.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Resources.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace Game {
namespace {

using Velmora::Engine::SceneObjectTemplates;

// The width is spliced in as raw text, so a test can also ask for an unusable one such as 0. The
// list of hidden objects names a nested path and a direct child, and leaves "Trees" and "Road" out
// so that a test can see them stay.
std::string ChunkJson(const std::string& width) {
    return R"({"root": {"name": "Chunk", "components": [{"type": "Game.Chunk", "fields": {
        "width": )" + width + R"(, "playerSpawnPosition": {"x": 1, "y": 0, "z": 2}, "fogColor": {"r": 0.1, "g": 0.2, "b": 0.3, "a": 1},
        "skyBox": {"r": 0.4, "g": 0.5, "b": 0.6, "a": 1}, "shopCameraType": "Back", "shopCameraVariant": 2,
        "disableOnRightCamera": ["Trees/Tree", "Rock"]}}],
      "children": [{"name": "Trees", "children": [{"name": "Tree"}]}, {"name": "Rock"}, {"name": "Road"}]}})";
}

class ChunksControllerTest : public ::testing::Test {
protected:
    // Types and component makers are registered before the template text that names them. The
    // probe starts at x 5, away from any chunk, so a move along x shows while its y and z can be
    // checked as kept.
    ChunksControllerTest() {
        Velmora::RegisterCoreTypes(types);
        Velmora::Data::RegisterDataTypes(types);
        RegisterGameTypes(types);
        RegisterGameComponentTypes(types);
        RegisterTemplateComponents(loader);
        EXPECT_TRUE(loader.RegisterText("Prefabs/Road/Test40", ChunkJson("40")));
        road = &host.world().CreateGameObject("Road").AddComponent<ChunksController>();
        car = &host.world().CreateGameObject("Car").transform();
        road->SetFollowed(car);
        probe = &host.world().CreateGameObject("Probe").transform();
        probe->SetPosition({5, 3, 1});
        road->reflectionProbeTransform = probe;
    }
    // The template store outlives the fixture, so without this the next test would find this one's
    // templates.
    ~ChunksControllerTest() override { SceneObjectTemplates::Clear(); }

    // The x positions in strip order, rearmost chunk first.
    [[nodiscard]] std::vector<float> Xs() const {
        std::vector<float> xs;
        for (std::size_t i = 0; i < road->ChunkCount(); ++i)
            xs.push_back(road->ChunkObject(i)->transform().position().x);
        return xs;
    }

    Runtime::TestHost host;
    Testing::LogCapture log;
    Velmora::TypeRegistry types;
    // Built from the registry above, so it has to be declared after it.
    TemplateLoader loader{types};
    // These three point at objects that live in the host's world; the fixture does not own them.
    ChunksController* road = nullptr;
    Runtime::Transform* car = nullptr;
    Runtime::Transform* probe = nullptr;
};

TEST_F(ChunksControllerTest, SevenChunksOfFortyAreLaidOutFromTheStartAndTheWorldsLookGoesToTheScene) {
    road->startPosition = {0, 0.5f, 3};
    road->LoadChunks("Prefabs/Road/Test40");
    // Chunk i lies at the start minus i widths, so the seventh is at 0 - 6 x 40 = -240. The
    // start's y and z are the same for the whole strip.
    EXPECT_EQ(Xs(), (std::vector<float>{0, -40, -80, -120, -160, -200, -240}));
    EXPECT_EQ(road->ChunkObject(6)->transform().position(), glm::vec3(-240, 0.5f, 3));
    // This is the template's own value: the start position (0, 0.5, 3) is not added to it.
    EXPECT_EQ(road->GetPlayerSpawnPosition(), glm::vec3(1, 0, 2));
    EXPECT_EQ(road->GetShopCameraType(), CameraType::Back);
    EXPECT_EQ(road->GetShopCameraVariant(), 2);
    const Runtime::RenderSettings& settings = host.world().renderSettings();
    EXPECT_EQ(settings.fog.color, glm::vec4(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(settings.skyColor, glm::vec4(0.4f, 0.5f, 0.6f, 1));
    // The probe takes the first chunk's x and keeps its own height and depth.
    EXPECT_EQ(probe->position(), glm::vec3(0, 3, 1));
    EXPECT_EQ(road->ChunkObject(0)->transform().parent(), &road->transform());
}

// One run of the strip: where the car is put, how many frames pass, and the chunk and probe
// positions expected afterwards.
struct RecycleCase {
    const char* name;
    float carX;
    int frames;
    std::vector<float> xs;
    float probeX;
};

class RecyclingTest : public ChunksControllerTest, public ::testing::WithParamInterface<RecycleCase> {};

TEST_P(RecyclingTest, TheChunkLeftBehindMovesToTheFrontOneAFrame) {
    const RecycleCase& c = GetParam();
    road->LoadChunks("Prefabs/Road/Test40");
    // The car is placed once and then stands still, so the frames after that only let the strip
    // catch up.
    car->SetPosition({c.carX, 0, 0});
    host.RunFrames(c.frames);
    EXPECT_EQ(Xs(), c.xs);
    EXPECT_FLOAT_EQ(probe->position().x, c.probeX);
}

// A chunk at x moves once the car is beyond x - 30; at exactly -30 the first one stays. It goes
// one width past the last, from 0 to -280. For a car at -111 the limits -30, -70 and -110 are
// passed but -150 is not, so three chunks move, one in each frame, and further frames change
// nothing. The probe follows the new rearmost chunk.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecyclingTest,
    ::testing::Values(
        // The first chunk's far edge is at -20; ten past it the chunk moves.
        RecycleCase{"NotYetAtTheEdgePlusOffset", -30.0f, 5, {0, -40, -80, -120, -160, -200, -240}, 0},
        RecycleCase{"PastTheEdgePlusOffset", -30.5f, 5, {-40, -80, -120, -160, -200, -240, -280}, -40},
        RecycleCase{"AJumpOfThreeChunksInOneFrame", -111.0f, 1, {-40, -80, -120, -160, -200, -240, -280}, -40},
        RecycleCase{"IsCaughtUpInThreeFrames", -111.0f, 3, {-120, -160, -200, -240, -280, -320, -360}, -120},
        RecycleCase{"AndThenStays", -111.0f, 10, {-120, -160, -200, -240, -280, -320, -360}, -120}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChunksControllerTest, SideCamerasHideTheListedDecorationOfEveryChunkAndTheOthersShowIt) {
    road->LoadChunks("Prefabs/Road/Test40");
    struct Case {
        CameraType type;
        bool shown;
    };
    // Hiding and showing alternate, so each switch has to undo the one before it, and Left is
    // tried twice to prove that hiding works again.
    for (const Case c : {Case{CameraType::Left, false}, Case{CameraType::Menu, true}, Case{CameraType::Right, false},
                         Case{CameraType::Front, true}, Case{CameraType::Left, false}, Case{CameraType::Back, true}}) {
        road->CameraTypeChanged(c.type);
        for (std::size_t i = 0; i < road->ChunkCount(); ++i) {
            const Runtime::Transform& chunk = road->ChunkObject(i)->transform();
            EXPECT_EQ(chunk.Find("Trees/Tree")->gameObject().activeSelf(), c.shown);
            EXPECT_EQ(chunk.Find("Rock")->gameObject().activeSelf(), c.shown);
            // Only the listed leaf is switched off, so its parent keeps its own active flag.
            EXPECT_TRUE(chunk.Find("Trees")->gameObject().activeSelf());
            EXPECT_TRUE(chunk.Find("Road")->gameObject().activeSelf());
        }
    }
}

TEST_F(ChunksControllerTest, TheSameWorldAgainKeepsTheStripAndABadTemplateKeepsItWithAnErrorNamingThePath) {
    road->LoadChunks("Prefabs/Road/Test40");
    const Runtime::GameObject* first = road->ChunkObject(0);
    road->LoadChunks("Prefabs/Road/Test40");
    // The same object proves that a repeated path does not rebuild the strip.
    EXPECT_EQ(road->ChunkObject(0), first);

    // Both texts register without error, so the refusal has to come from LoadChunks: one has no
    // width to lay chunks out by, the other no Chunk component.
    EXPECT_TRUE(loader.RegisterText("Prefabs/Road/Zero", ChunkJson("0")));
    EXPECT_TRUE(loader.RegisterText("Prefabs/Road/NoChunk", R"({"root": {"name": "Bare"}})"));
    for (const std::string path : {"Prefabs/Road/Missing", "Prefabs/Road/Zero", "Prefabs/Road/NoChunk"}) {
        road->LoadChunks(path);
        EXPECT_EQ(road->ChunkObject(0), first);
        EXPECT_EQ(road->ChunkCount(), 7u);
        // Stops the test before back() would be called on an empty list.
        ASSERT_FALSE(log.Texts().empty());
        // Each path is different, so the error left by the previous round cannot satisfy this
        // check.
        EXPECT_NE(log.Texts().back().find("'" + path + "'"), std::string::npos) << log.Texts().back();
    }
}

// Before a load there is no chunk to ask for a spawn point, so the start position stands in and
// the error is logged. Running frames on the empty strip must also do no harm.
TEST_F(ChunksControllerTest, AnEmptyStripAnswersTheStartPositionWithAnError) {
    road->startPosition = {4, 0, 0};
    EXPECT_EQ(road->GetPlayerSpawnPosition(), glm::vec3(4, 0, 0));
    EXPECT_NE(log.Texts().back().find("no chunks"), std::string::npos);
    host.RunFrames(2); // nothing to recycle
}

TEST(ShippedChunksTest, EveryWorldsChunkLoadsWithItsLook) {
    Runtime::TestHost host;
    // The current resources are shared by the whole process, so the earlier ones are kept to be
    // put back at the end.
    const Runtime::Resources previous = Runtime::CurrentResources();
    Runtime::SetCurrentResources(Runtime::Resources(ROVANTO_RESOURCES_DIR));
    Velmora::TypeRegistry types;
    Velmora::RegisterCoreTypes(types);
    Velmora::Data::RegisterDataTypes(types);
    RegisterGameTypes(types);
    RegisterGameComponentTypes(types);
    TemplateLoader loader(types);
    RegisterTemplateComponents(loader);
    (void)loader.RegisterFolder();
    for (const char* world : {"City", "Coast", "Desert", "Forest", "Snow", "Volcano"}) {
        SCOPED_TRACE(world);
        const Runtime::GameObject* chunk = SceneObjectTemplates::Load(std::string("Prefabs/Road/Chunk_") + world);
        // Ends the test on a missing template, since the lines below read through the pointer; the
        // trace above names the world.
        ASSERT_NE(chunk, nullptr);
        const Chunk* look = chunk->GetComponent<Chunk>();
        ASSERT_NE(look, nullptr);
        EXPECT_FLOAT_EQ(look->width, 20.0f);
        EXPECT_NE(look->fogColor, Chunk{}.fogColor); // each world has its own look
        EXPECT_EQ(look->disableOnRightCameraPaths.size(), 5u);
    }
    // Covers the whole registered folder, not only the six chunks loaded above.
    EXPECT_TRUE(loader.errors().empty());
    // Templates and shared materials made from the shipped resources are dropped before the
    // earlier resources return.
    SceneObjectTemplates::Clear();
    TemplateLoader::ClearSharedMaterials();
    Runtime::SetCurrentResources(previous);
}

} // namespace
} // namespace Game
