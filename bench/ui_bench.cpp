#include "runtime/objects/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace Runtime::UI;
using Runtime::GameObject;

// A list screen of 500 elements: a column of 50 rows, each a row layout of a background, an icon,
// a label, a button and a fill bar, and their children.
Canvas& BuildScreen(Runtime::World& world) {
    auto& root = CreateUiObject(world, "Canvas");
    auto* canvas = &root.AddComponent<Canvas>();
    canvas->scaleMode = ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1080, 1920};
    canvas->SetScreen({1080, 2340});
    auto& column = CreateUiObject(root, "Column");
    RectOf(column).layout = {{0, 0}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}};
    auto& vertical = column.AddComponent<VerticalLayoutGroup>();
    vertical.spacing = 4;
    vertical.childControlWidth = vertical.childForceExpandWidth = true;
    int count = 2;
    for (int r = 0; count < 500; ++r) {
        std::string name = "Row";
        name += std::to_string(r);
        auto& row = CreateUiObject(column, std::move(name));
        RectOf(row).layout.sizeDelta = {1000, 36};
        row.AddComponent<Image>();
        auto& horizontal = row.AddComponent<HorizontalLayoutGroup>();
        horizontal.padding = {8, 8, 2, 2};
        horizontal.spacing = 6;
        horizontal.childAlignment = TextAnchor::MiddleLeft;
        ++count;
        auto& icon = CreateUiObject(row, "Icon");
        RectOf(icon).layout.sizeDelta = {32, 32};
        icon.AddComponent<Image>();
        auto& label = CreateUiObject(row, "Label");
        RectOf(label).layout.sizeDelta = {400, 32};
        auto& text = label.AddComponent<Text>().text;
        text = "<color=#FFCC00>Vehicle</color> number ";
        text += std::to_string(r);
        auto& button = CreateUiObject(row, "Buy");
        RectOf(button).layout.sizeDelta = {160, 32};
        button.AddComponent<Image>();
        button.AddComponent<Button>();
        auto& caption = CreateUiObject(button, "Caption");
        RectOf(caption).layout = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
        caption.AddComponent<Text>().text = "Buy";
        auto& bar = CreateUiObject(row, "Bar");
        RectOf(bar).layout.sizeDelta = {200, 12};
        auto& fill = bar.AddComponent<Image>();
        fill.type = ImageType::Filled;
        fill.fillMethod = FillMethod::Radial360;
        fill.SetFillAmount(0.3f + 0.01f * static_cast<float>(r % 50));
        auto& glow = CreateUiObject(bar, "Glow");
        RectOf(glow).rotationZ = 15.0f;
        glow.AddComponent<Image>();
        auto& badge = CreateUiObject(row, "Badge");
        RectOf(badge).layout.sizeDelta = {24, 24};
        badge.AddComponent<Image>();
        auto& dot = CreateUiObject(badge, "Dot");
        dot.AddComponent<Image>();
        auto& shade = CreateUiObject(row, "Shade");
        shade.AddComponent<CanvasGroup>().alpha = 0.8f;
        count += 9;
    }
    return *canvas;
}

void BM_LayoutOf500Elements(benchmark::State& state) {
    Runtime::World world;
    Canvas& canvas = BuildScreen(world);
    const RectTransform& column = RectOf(canvas.transform().GetChild(0).gameObject());
    for (auto _ : state) {
        canvas.UpdateLayout();
        benchmark::DoNotOptimize(column.WorldMatrix());
    }
}
BENCHMARK(BM_LayoutOf500Elements);

void BM_LayoutAndDrawOf500Elements(benchmark::State& state) {
    Runtime::World world;
    BuildScreen(world);
    UiDrawList list;
    for (auto _ : state) {
        Canvas::DrawAll(world, {1080, 2340}, list);
        benchmark::DoNotOptimize(list.Vertices().data());
    }
}
BENCHMARK(BM_LayoutAndDrawOf500Elements);

// Each pointer event lays the canvas out before its hit test, so a tap is two layouts and two
// raycasts.
void BM_TapOn500Elements(benchmark::State& state) {
    Runtime::World world;
    BuildScreen(world);
    auto& events = world.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    for (auto _ : state) {
        events.Pointer(Runtime::PointerPhase::Down, 0, {540, 1170});
        events.Pointer(Runtime::PointerPhase::Up, 0, {540, 1170});
    }
}
BENCHMARK(BM_TapOn500Elements);

} // namespace

BENCHMARK_MAIN();
