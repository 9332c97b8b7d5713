// The shipped game at its menu, the player's car on the first world's road, drawn headless from
// each game camera and probed by pixels: what each camera frames, the decoration the side
// cameras hide, and what the far clip of each quality keeps.
#include "tests/game/support/GameFixture.h"

#include "game/actors/PlayerController.h"
#include "game/camera/CameraController.h"
#include "game/content/TuningData.h"
#include "game/road/Chunk.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Material.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/SceneRenderer.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace Game {
namespace {

using Testing::CountAround;
using Testing::PixelAt;
using Testing::Rgba;
using Testing::SameHue;

// Frame size in pixels. SetUp creates the renderer at this size and OnScreen scales by it, so a
// probe lands on the intended pixel only while both use this constant.
constexpr glm::vec2 kScreen{1080, 1920};

// Content is loaded in the constructor, since game needs it to be built. SetUp then makes the
// renderer, starts the game and takes the raw pointers into it. A test places a camera with Shoot,
// projects a world point with OnScreen and counts pixels around it in the frame.
class CameraScreenshotTest : public ::testing::Test {
protected:
    // The three configs share ownership of the one TuningData: each pointer aims at a member but
    // keeps the whole record alive for as long as the game holds it.
    CameraScreenshotTest()
        : tuning(MakeTuning()),
          game(GameContent{std::shared_ptr<const PlayerConfig>(tuning, &tuning->playerConfig),
                           std::shared_ptr<const LevelsConfig>(tuning, &tuning->levelsConfig),
                           std::shared_ptr<const MissionsConfig>(tuning, &tuning->missionsConfig)},
               GameTesting::ShippedTemplates()) {}

    // The types go into the global registry first, because Load reads the records through that
    // registry.
    static std::shared_ptr<TuningData> MakeTuning() {
        GameTesting::RegisterTypesOnce();
        return std::make_shared<TuningData>(
            TuningData::Load(Runtime::Resources(ROVANTO_RESOURCES_DIR), Velmora::TypeRegistry::Global()));
    }

    // The fatal checks run in order of need. A failure here also keeps the test body from running,
    // so tests may use controller and cameras without checking them again.
    void SetUp() override {
        ASSERT_TRUE(tuning->usable);
        std::string error;
        renderer = Runtime::CreateHeadlessRenderer({static_cast<int>(kScreen.x), static_cast<int>(kScreen.y)}, &error);
        ASSERT_NE(renderer, nullptr) << error;
        ASSERT_TRUE(game.Start());
        controller = game.Controller();
        cameras = controller->cameraController;
        ASSERT_NE(cameras, nullptr);
        ASSERT_NE(controller->Player(), nullptr);
    }

    // The camera cut to `type`, a few frames for the brain to take it, then one frame drawn.
    Runtime::Image Shoot(CameraType type) {
        cameras->SetCameraType(type, 0, true);
        game.host->RunFrames(3);
        return Draw();
    }
    // Draws the world as it stands and advances no game frame, so two calls in a row show the same
    // moment. A failed read is reported but still returns an empty image, and the test goes on.
    Runtime::Image Draw() {
        Runtime::SceneRenderer scene(*renderer);
        scene.Render(game.host->world(), nullptr);
        auto frame = renderer->ReadPixels();
        EXPECT_TRUE(frame.has_value());
        return frame.value_or(Runtime::Image{});
    }
    // Returns x and y in pixels and leaves z as the viewport depth. A viewport point of (0.5, 0.5,
    // 12) becomes (540, 960, 12). Callers check z before relying on x and y.
    glm::vec3 OnScreen(glm::vec3 world) const {
        const glm::vec3 viewport = cameras->gameCamera()->WorldToViewportPoint(world);
        return {viewport.x * kScreen.x, viewport.y * kScreen.y, viewport.z};
    }
    // The colour the player's body is painted in now (its material times its tint).
    glm::vec4 PaintColor() const {
        const Runtime::Transform* chassis = controller->Player()->transform().Find("Vehicle/Chassis");
        // When the path finds nothing, the mesh renderers below the player are searched by object
        // name, and the last one called Chassis is taken.
        if (chassis == nullptr)
            for (auto* renderer : controller->Player()->gameObject().GetComponentsInChildren<Runtime::MeshRenderer>())
                if (renderer->gameObject().name() == "Chassis")
                    chassis = &renderer->transform();
        const auto* mesh = chassis != nullptr ? chassis->gameObject().GetComponent<Runtime::MeshRenderer>() : nullptr;
        // Without a mesh to ask, a fixed red is used as the colour to look for.
        return mesh != nullptr ? mesh->EffectiveColor() : glm::vec4(0.85f, 0.12f, 0.1f, 1.0f);
    }
    // Writes a PNG only when the environment variable names a folder. The write's result is
    // dropped, so a failed write never fails a test. The file name holds the camera's number, so a
    // second shot of the same camera takes the same name.
    static void Keep(const Runtime::Image& frame, CameraType type) {
        if (const char* folder = std::getenv("ROVANTO_CAMERA_SCREENSHOTS"))
            (void)Runtime::WritePng(frame, std::string(folder) + "/camera" + std::to_string(static_cast<int>(type)) + ".png",
                                    nullptr);
    }

    // Must stay declared before game: members are initialised in declaration order, and game's
    // initialiser takes pointers out of tuning.
    std::shared_ptr<TuningData> tuning;
    GameTesting::GameFixture game;
    std::unique_ptr<Runtime::IRenderer> renderer;
    GameController* controller = nullptr;
    CameraController* cameras = nullptr;
};

TEST_F(CameraScreenshotTest, EveryCameraFramesThePlayersCarOnTheRoad) {
    const glm::vec4 paint = PaintColor();
    // Asphalt lit from above: a dark grey of nearly equal channels.
    const auto asphalt = [](const Rgba& p) {
        // Grey means the channels differ by 8 at most, and the red range sets the darkness. (70,
        // 72, 75) has a spread of 5 and passes, (70, 80, 75) has 10 and fails, and white at (200,
        // 200, 200) is too bright.
        return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) <= 8 && p.r >= 40 && p.r <= 110;
    };
    for (CameraType type : {CameraType::Menu, CameraType::Front, CameraType::Left, CameraType::Back, CameraType::Right}) {
        // Adds the camera's number to a failure's message, since the five cameras share the same
        // checks.
        SCOPED_TRACE(static_cast<int>(type));
        const Runtime::Image frame = Shoot(type);
        Keep(frame, type);
        // The car as the camera aims at it (the vehicle drives on below the player's object).
        const Runtime::Transform* aim = cameras->GetCurrentCamera()->follow.Get();
        ASSERT_NE(aim, nullptr);
        // The probe is raised 0.8 units above the followed point, towards the middle of the body.
        const glm::vec3 car = OnScreen(aim->position() + glm::vec3(0, 0.8f, 0));
        // A point behind the camera can still give x and y inside the screen, so the depth is
        // settled first.
        ASSERT_GT(car.z, 0.0f);
        EXPECT_GT(car.x, 0.0f);
        EXPECT_LT(car.x, kScreen.x);
        EXPECT_GT(car.y, 0.0f);
        EXPECT_LT(car.y, kScreen.y);
        // Asks for a patch of matching hue and not one exact pixel, so a window or a shaded edge
        // at the centre does not decide the result.
        EXPECT_GT(CountAround(frame, car, 150, [&](const Rgba& p) { return SameHue(p, paint); }), 50);
        // The road under and around the car.
        EXPECT_GT(CountAround(frame, car, 400, asphalt), 200);
    }
}

// The decoration is checked in two ways, by leaf pixels in the frame and by the objects' active
// flags, through the sequence Menu, Left, Front. This shows that it is hidden and also that it
// returns.
TEST_F(CameraScreenshotTest, TheLeftCameraHidesTheRoadsideDecoration) {
    const glm::vec4 leaf{0.3f, 0.5f, 0.3f, 1.0f}; // the first world's tree crowns
    const auto leaves = [&](const Runtime::Image& frame) {
        // The reach covers the whole frame: a corner lies about 1101 pixels from the centre, well
        // within 1920.
        return CountAround(frame, kScreen * 0.5f, kScreen.y, [&](const Rgba& p) { return SameHue(p, leaf, 0.04f); });
    };
    // Counts the decoration objects that are active, and all that still exist. References that no
    // longer resolve are left out of both numbers, and activeSelf reads the object's own flag, not
    // its parents'.
    const auto decorationShown = [&] {
        int shown = 0, all = 0;
        for (Chunk* chunk : game.host->world().FindObjectsOfType<Chunk>())
            for (auto& decoration : chunk->disableOnRightCamera)
                if (auto* object = decoration.Get()) {
                    ++all;
                    shown += object->activeSelf() ? 1 : 0;
                }
        return std::pair{shown, all};
    };
    EXPECT_GT(leaves(Shoot(CameraType::Menu)), 0);
    // Keeps the equality below from passing as 0 equals 0 in a world without decoration.
    EXPECT_GT(decorationShown().second, 0);
    EXPECT_EQ(decorationShown().first, decorationShown().second);

    const Runtime::Image left = Shoot(CameraType::Left);
    Keep(left, CameraType::Left);
    EXPECT_EQ(leaves(left), 0);
    EXPECT_EQ(decorationShown().first, 0);

    EXPECT_GT(leaves(Shoot(CameraType::Front)), 0); // back when the camera leaves the side
    EXPECT_EQ(decorationShown().first, decorationShown().second);
}

// One pixel is compared in three frames: with the block at High, with it at Low, and with it
// switched off.
TEST_F(CameraScreenshotTest, AnObject250UnitsAwayIsSeenAtHighAndClippedAtLow) {
    cameras->SetCameraType(CameraType::Front, 0, true);
    game.host->RunFrames(3);
    // A magenta block 250 units ahead of the camera, a little above its eye line.
    const Runtime::Transform& eye = cameras->gameCamera()->transform();
    // The view direction is flattened to the horizontal and normalised again, because dropping y
    // shortens it and the block would otherwise stand nearer than 250 units.
    glm::vec3 ahead = eye.rotation() * glm::vec3(0, 0, 1);
    ahead.y = 0.0f;
    ahead = glm::normalize(ahead);
    const glm::vec3 place = eye.position() + ahead * 250.0f + glm::vec3(0, 10.0f, 0);
    Runtime::GameObject& block = game.host->world().CreateGameObject("Far block");
    block.transform().SetPosition(place);
    block.transform().SetLocalScale(glm::vec3(20.0f));
    auto& mesh = block.AddComponent<Runtime::MeshRenderer>();
    mesh.mesh = Runtime::GetPrimitiveMesh(Runtime::PrimitiveType::Cube);
    // The block gets its own unlit material, so its colour does not depend on the scene's light
    // and no other object is recoloured.
    mesh.sharedMaterial = std::make_shared<Runtime::Material>();
    mesh.sharedMaterial->color = {1.0f, 0.0f, 1.0f, 1.0f};
    mesh.sharedMaterial->lit = false;
    const auto magenta = [](const Rgba& p) { return p.r > 150 && p.b > 150 && p.g < 100; };

    controller->SetQuality(QualitySetting::High, false);
    game.host->RunFrames(1);
    // With the lift of 10 the true distance is about 250.2. The tolerance of 5 leaves room for the
    // camera to move during the frames that run.
    EXPECT_NEAR(glm::distance(cameras->gameCamera()->transform().position(), place), 250.0f, 5.0f);
    // Projected once, after the High frame, and used again for the Low frames. The count within 30
    // pixels below allows for a small camera movement in between.
    const glm::vec3 at = OnScreen(place);
    ASSERT_GT(at.z, 200.0f);
    ASSERT_LT(at.z, 300.0f);
    ASSERT_GT(at.x, 0.0f);
    ASSERT_LT(at.x, kScreen.x);
    ASSERT_GT(at.y, 0.0f);
    ASSERT_LT(at.y, kScreen.y);
    const Runtime::Image high = Draw();
    EXPECT_TRUE(magenta(PixelAt(high, at))) << PixelAt(high, at);

    controller->SetQuality(QualitySetting::Low, false);
    game.host->RunFrames(1);
    const Runtime::Image low = Draw();
    EXPECT_FALSE(magenta(PixelAt(low, at))) << PixelAt(low, at);
    EXPECT_EQ(CountAround(low, at, 30, magenta), 0);
    // Clipped, not fogged over: the pixel is what the frame shows without the block.
    block.SetActive(false);
    // No game frame runs between the Low picture and this one, so only the block differs and the
    // pixels can be compared for exact equality.
    const Runtime::Image without = Draw();
    EXPECT_EQ(PixelAt(low, at), PixelAt(without, at));
}

} // namespace
} // namespace Game
