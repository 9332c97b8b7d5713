#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace Runtime::UI;

// A list screen of 500 elements: a column of 50 rows, each a row layout of a background, an icon,
// a label, a button and a fill bar, and their children.
std::shared_ptr<UiNode> BuildScreen(Canvas*& canvas) {
    auto root = UiNode::Create("Canvas");
    canvas = &root->AddComponent<Canvas>();
    canvas->scaleMode = ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1080, 1920};
    canvas->SetScreen({1080, 2340});
    auto& column = root->AddChild("Column");
    column.rect.layout = {{0, 0}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}};
    auto& vertical = column.AddComponent<VerticalLayoutGroup>();
    vertical.spacing = 4;
    vertical.childControlWidth = vertical.childForceExpandWidth = true;
    int count = 2;
    for (int r = 0; count < 500; ++r) {
        std::string name = "Row";
        name += std::to_string(r);
        auto& row = column.AddChild(std::move(name));
        row.rect.layout.sizeDelta = {1000, 36};
        row.AddComponent<Image>();
        auto& horizontal = row.AddComponent<HorizontalLayoutGroup>();
        horizontal.padding = {8, 8, 2, 2};
        horizontal.spacing = 6;
        horizontal.childAlignment = TextAnchor::MiddleLeft;
        ++count;
        auto& icon = row.AddChild("Icon");
        icon.rect.layout.sizeDelta = {32, 32};
        icon.AddComponent<Image>();
        auto& label = row.AddChild("Label");
        label.rect.layout.sizeDelta = {400, 32};
        auto& text = label.AddComponent<Text>().text;
        text = "<color=#FFCC00>Vehicle</color> number ";
        text += std::to_string(r);
        auto& button = row.AddChild("Buy");
        button.rect.layout.sizeDelta = {160, 32};
        button.AddComponent<Image>();
        button.AddComponent<Button>();
        auto& caption = button.AddChild("Caption");
        caption.rect.layout = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
        caption.AddComponent<Text>().text = "Buy";
        auto& bar = row.AddChild("Bar");
        bar.rect.layout.sizeDelta = {200, 12};
        auto& fill = bar.AddComponent<Image>();
        fill.type = ImageType::Filled;
        fill.fillMethod = FillMethod::Radial360;
        fill.SetFillAmount(0.3f + 0.01f * static_cast<float>(r % 50));
        auto& glow = bar.AddChild("Glow");
        glow.rect.rotationZ = 15.0f;
        glow.AddComponent<Image>();
        auto& badge = row.AddChild("Badge");
        badge.rect.layout.sizeDelta = {24, 24};
        badge.AddComponent<Image>();
        auto& dot = badge.AddChild("Dot");
        dot.AddComponent<Image>();
        auto& shade = row.AddChild("Shade");
        shade.AddComponent<CanvasGroup>().alpha = 0.8f;
        count += 9;
    }
    return root;
}

void BM_LayoutOf500Elements(benchmark::State& state) {
    Canvas* canvas = nullptr;
    auto root = BuildScreen(canvas);
    for (auto _ : state) {
        canvas->UpdateLayout();
        benchmark::DoNotOptimize(root->Children().front()->WorldMatrix());
    }
}
BENCHMARK(BM_LayoutOf500Elements);

void BM_LayoutAndDrawOf500Elements(benchmark::State& state) {
    Canvas* canvas = nullptr;
    auto root = BuildScreen(canvas);
    UiDrawList list;
    for (auto _ : state) {
        canvas->UpdateLayout();
        list.Clear();
        canvas->Draw(list);
        benchmark::DoNotOptimize(list.Vertices().data());
    }
}
BENCHMARK(BM_LayoutAndDrawOf500Elements);

void BM_TapOn500Elements(benchmark::State& state) {
    Canvas* canvas = nullptr;
    auto root = BuildScreen(canvas);
    canvas->UpdateLayout();
    EventSystem events;
    events.AddCanvas(*canvas);
    for (auto _ : state) {
        events.Pointer(PointerPhase::Down, 0, {540, 1170});
        events.Pointer(PointerPhase::Up, 0, {540, 1170});
    }
}
BENCHMARK(BM_TapOn500Elements);

} // namespace

BENCHMARK_MAIN();
