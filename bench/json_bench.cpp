// Parse and write of a configuration-shaped JSON document of about 1 MB: ours into a property tree
// beside nlohmann-json into its DOM, so the ratio is read from one run.
#include "core/json/JsonParser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace {

using Velmora::Serialization::Json::JsonParser;

// Nested service nodes with numbers, flags, arrays and strings that need escapes, until the text
// is about 1 MB. Deterministic: the same bytes on every run.
const std::string& Document() {
    static const std::string document = [] {
        std::string out = "{\"servicesFacade\":{\"initializeCoreAutomatically\":false},\"nodes\":{";
        std::uint32_t seed = 12345;
        const auto next = [&] {
            return seed = seed * 1664525u + 1013904223u;
        };
        for (int node = 0; out.size() < 1'000'000; ++node) {
            if (node > 0)
                out += ',';
            out += "\"node_" + std::to_string(node) + "\":{";
            out += "\"typeName\":\"Velmora.Data.Providers.PlayerPrefsDataProvider, Data\",";
            out += "\"enabled\":" + std::string(next() % 2 ? "true" : "false") + ",";
            out += "\"priority\":" + std::to_string(next() % 1000) + ",";
            out +=
                "\"ratio\":" + std::to_string(next() % 100000) + "." + std::to_string(next() % 1000) + "e-3,";
            out +=
                "\"title\":\"Line \\\"" + std::to_string(next()) + "\\\"\\n\\tpath\\\\to\\\\file \\u00e9\",";
            out += "\"values\":[";
            for (int i = 0; i < 8; ++i)
                out += (i ? "," : "") + std::to_string(static_cast<std::int32_t>(next()) / 7);
            out += "],\"children\":[";
            for (int i = 0; i < 3; ++i)
                out += std::string(i ? "," : "") + "{\"key\":\"child_" + std::to_string(i) +
                       "\",\"weight\":" + std::to_string(next() % 97) + ".25,\"tags\":[\"a\",\"b\"]}";
            out += "],\"limits\":{\"min\":-1,\"max\":1E+07,\"unit\":\"ms\"}}";
        }
        out += "}}";
        return out;
    }();
    return document;
}

void OursParse(benchmark::State& state) {
    const std::string& json = Document();
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonParser::ParseJsonToPropertyTree(json));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

void NlohmannParse(benchmark::State& state) {
    const std::string& json = Document();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(json));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

void OursWrite(benchmark::State& state) {
    const auto tree = JsonParser::ParseJsonToPropertyTree(Document());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = JsonParser::GetJsonFromPropertyTree(*tree);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void NlohmannWrite(benchmark::State& state) {
    const auto dom = nlohmann::json::parse(Document());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = dom.dump();
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(OursParse)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(OursWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
