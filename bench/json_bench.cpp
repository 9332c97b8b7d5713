// Parse and write of JSON documents of about 1 MB in four shapes (configuration nodes, tweet-like
// statuses, number-heavy coordinate pairs, catalogue-like small objects with ids): ours into a
// property tree beside nlohmann-json's and RapidJSON's DOMs, so the ratios are read from one run.
#include "core/json/JsonParser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using Velmora::Serialization::Json::JsonParser;

// Nested service nodes with numbers, flags, arrays and strings that need escapes, until the text
// is about 1 MB. Deterministic: the same bytes on every run.
const std::string& ConfigDocument() {
    // Built on the first call and kept for the whole process, so each benchmark that asks for this
    // shape gets the same string by reference.
    static const std::string document = [] {
        std::string out = "{\"servicesFacade\":{\"initializeCoreAutomatically\":false},\"nodes\":{";
        std::uint32_t seed = 12345;
        const auto next = [&] {
            // Unsigned arithmetic wraps modulo 2^32, which is well defined, so the sequence is
            // fixed: from 12345 the first step gives 87628868. Adding or removing a call changes
            // all the values after it.
            return seed = seed * 1664525u + 1013904223u;
        };
        // The size is checked only between nodes, so the text ends with a complete node and runs a
        // little over 1,000,000 bytes.
        for (int node = 0; out.size() < 1'000'000; ++node) {
            // The comma goes before each node but the first, since JSON allows none after the
            // last.
            if (node > 0)
                out += ',';
            out += "\"node_" + std::to_string(node) + "\":{";
            out += "\"typeName\":\"Velmora.Data.Providers.PlayerPrefsDataProvider, Data\",";
            out += "\"enabled\":" + std::string(next() % 2 ? "true" : "false") + ",";
            out += "\"priority\":" + std::to_string(next() % 1000) + ",";
            // A fraction with an exponent, such as 41234.567e-3, takes the parser through its full
            // number syntax. The fraction is not padded: a draw of 7 is written as .7.
            out +=
                "\"ratio\":" + std::to_string(next() % 100000) + "." + std::to_string(next() % 1000) + "e-3,";
            out +=
                "\"title\":\"Line \\\"" + std::to_string(next()) + "\\\"\\n\\tpath\\\\to\\\\file \\u00e9\",";
            out += "\"values\":[";
            // The cast makes draws of 2^31 and above negative, so the list mixes signs: 4294967289
            // becomes -7 and then -1.
            for (int i = 0; i < 8; ++i)
                out += (i ? "," : "") + std::to_string(static_cast<std::int32_t>(next()) / 7);
            out += "],\"children\":[";
            // The std::string around the choice is needed because two plain C strings cannot be
            // joined with +.
            for (int i = 0; i < 3; ++i)
                out += std::string(i ? "," : "") + "{\"key\":\"child_" + std::to_string(i) +
                       "\",\"weight\":" + std::to_string(next() % 97) + ".25,\"tags\":[\"a\",\"b\"]}";
            out += "],\"limits\":{\"min\":-1,\"max\":1E+07,\"unit\":\"ms\"}}";
        }
        // Closes "nodes" and then the root object, both opened in the first line of the text.
        out += "}}";
        return out;
    }();
    return document;
}

// A generator step shared by the shapes below: the same bytes on every run.
struct Seeded {
    // The same step as in ConfigDocument. Each document starts its own generator from this seed,
    // so its bytes do not depend on which shapes were built before it.
    std::uint32_t seed = 12345;
    std::uint32_t operator()() { return seed = seed * 1664525u + 1013904223u; }
};

// Statuses with a nested user, entities and long texts mixing ASCII, accents, CJK and emoji.
const std::string& TweetDocument() {
    static const std::string document = [] {
        // UTF-8 spelled out in bytes, so the text does not depend on the encoding of the source.
        // One word is split into two literals because the "e" after \x9F would otherwise be read
        // as another hex digit. The list length must match the % 10 below.
        static constexpr const char* words[] = {"race",  "arena", "\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC",
                                                "\xF0\x9F\x9A\x97", "boost", "Stra\xC3\x9F" "e", "\xD0\xBC\xD0\xB8\xD1\x80",
                                                "champion", "\xE3\x81\x8B\xE3\x81\xA3\xE3\x81\x93"};
        Seeded next;
        // Takes the generator by reference, so each word drawn moves on the same sequence that the
        // numbers use.
        const auto text = [&](int count) {
            std::string out;
            for (int i = 0; i < count; ++i)
                out += std::string(i ? " " : "") + words[next() % 10];
            return out;
        };
        std::string out = "{\"statuses\":[";
        for (int status = 0; out.size() < 1'000'000; ++status) {
            if (status > 0)
                out += ',';
            // These ids lie above 2^53, so a parser that turned them into doubles would lose
            // digits. They go up by 977: status 1 has 505874924095816658. Each id is written both
            // as a number and as a string.
            const std::uint64_t id = 505874924095815681ull + static_cast<std::uint64_t>(status) * 977;
            out += "{\"metadata\":{\"result_type\":\"recent\",\"iso_language_code\":\"ja\"},";
            out += "\"created_at\":\"Sun Aug 31 00:29:15 +0000 2014\",\"id\":" + std::to_string(id) +
                   ",\"id_str\":\"" + std::to_string(id) + "\",";
            // An escaped character follows words in raw UTF-8, so one string needs both decoding
            // and plain copying.
            out += "\"text\":\"" + text(24) + " \\\"quoted\\\" \\u2605\",";
            out += "\"source\":\"<a href=\\\"https://mobile.example\\\" rel=\\\"nofollow\\\">client</a>\",";
            out += "\"truncated\":false,\"in_reply_to_status_id\":null,";
            out += "\"user\":{\"id\":" + std::to_string(next()) + ",\"name\":\"" + text(2) +
                   "\",\"screen_name\":\"player_" + std::to_string(next() % 100000) + "\",\"location\":\"" +
                   text(2) + "\",\"description\":\"" + text(16) +
                   "\",\"url\":null,\"entities\":{\"description\":{\"urls\":[]}},\"protected\":false,"
                   "\"followers_count\":" +
                   std::to_string(next() % 5000) + ",\"friends_count\":" + std::to_string(next() % 5000) +
                   ",\"verified\":false,\"lang\":\"ja\",\"profile_background_color\":\"C0DEED\"},";
            out += "\"geo\":null,\"retweet_count\":" + std::to_string(next() % 100) +
                   ",\"favorite_count\":" + std::to_string(next() % 100) + ",";
            out += "\"entities\":{\"hashtags\":[{\"text\":\"" + text(1) + "\",\"indices\":[" +
                   std::to_string(next() % 50) + "," + std::to_string(next() % 50 + 50) +
                   "]}],\"symbols\":[],\"urls\":[],\"user_mentions\":[{\"screen_name\":\"team_" +
                   std::to_string(next() % 1000) + "\",\"id\":" + std::to_string(next()) + "}]},";
            out += "\"favorited\":false,\"retweeted\":false,\"lang\":\"ja\"}";
        }
        out += "],\"search_metadata\":{\"completed_in\":0.087,\"count\":100}}";
        return out;
    }();
    return document;
}

// Polygons of coordinate pairs with full-precision doubles, like a map's outline.
const std::string& NumbersDocument() {
    static const std::string document = [] {
        Seeded next;
        std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
        // Large enough for the longest pair: 19 characters for x, 18 for y, and the comma,
        // brackets and terminator bring it to 42.
        char pair[96];
        for (int feature = 0; out.size() < 1'000'000; ++feature) {
            if (feature > 0)
                out += ',';
            out += "{\"type\":\"Feature\",\"properties\":{\"name\":\"region " + std::to_string(feature) +
                   "\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
            // A polygon of 400 pairs takes about 16 KB, so the text can pass 1,000,000 bytes by up
            // to that much.
            for (int point = 0; point < 400; ++point) {
                // Draws are millionths over a span of 10, so x lies in [-65.6, -55.6) and y in
                // [43.4, 53.4). A draw of 2,500,000 gives x = -63.1. With two digits before the
                // point, 15 decimals make 17 significant digits, enough to restore the exact
                // double.
                const double x = -65.6 + static_cast<double>(next() % 10'000'000) / 1e6;
                const double y = 43.4 + static_cast<double>(next() % 10'000'000) / 1e6;
                std::snprintf(pair, sizeof pair, "%s[%.15f,%.15f]", point ? "," : "", x, y);
                out += pair;
            }
            out += "]]}}";
        }
        out += "]}";
        return out;
    }();
    return document;
}

// A catalogue: many small objects keyed by id, with id lists, names and nulls.
const std::string& CatalogueDocument() {
    static const std::string document = [] {
        Seeded next;
        std::string out = "{\"areaNames\":{";
        // Ids run from 205705993 to 205706192. The performances draw their areaId with % 200 from
        // the same base, so each one names an area listed here; change both numbers together.
        for (int area = 0; area < 200; ++area)
            out += std::string(area ? "," : "") + "\"" + std::to_string(205705993 + area) +
                   "\":\"Arrière-scène " + std::to_string(area) + "\"";
        out += "},\"events\":{";
        // Areas and events together fill the first 700,000 bytes, and the performances take the
        // rest up to 1,000,000.
        for (int event = 0; out.size() < 700'000; ++event) {
            // The performances compute eventId with the same formula, so show 2 refers to event 2,
            // 138586367.
            const std::string id = std::to_string(138586341 + event * 13);
            out += std::string(event ? "," : "") + "\"" + id + "\":{\"description\":null,\"id\":" + id +
                   ",\"logo\":\"/images/UE0AAAAACEKo6QAAAAZDSVRN\",\"name\":\"Event " + std::to_string(event) +
                   "\",\"subTopicIds\":[" + std::to_string(337184269 + next() % 50) + "," +
                   std::to_string(337184283 + next() % 50) + "],\"subjectCode\":null,\"subtitle\":null,"
                   "\"topicIds\":[" + std::to_string(324846099 + next() % 20) + ","
                   + std::to_string(107888604 + next() % 20) + "]}";
        }
        out += "},\"performances\":[";
        for (int show = 0; out.size() < 1'000'000; ++show) {
            // The start value is added in 64 bits, so it does not wrap; being above 2^32, it needs
            // a 64-bit integer or a double in the parser.
            out += std::string(show ? "," : "") + "{\"eventId\":" + std::to_string(138586341 + show * 13) +
                   ",\"id\":" + std::to_string(339887544 + show) +
                   ",\"logo\":null,\"name\":null,\"prices\":[{\"amount\":" + std::to_string(next() % 200000) +
                   ",\"audienceSubCategoryId\":337100890,\"seatCategoryId\":" +
                   std::to_string(338937295 + next() % 10) + "}],\"seatCategories\":[{\"areas\":[{\"areaId\":" +
                   std::to_string(205705993 + next() % 200) + ",\"blockIds\":[]}],\"seatCategoryId\":" +
                   std::to_string(338937295 + next() % 10) + "}],\"seatMapImage\":null,\"start\":" +
                   std::to_string(1372701600000ull + next()) + ",\"venueCode\":\"PLEYEL_PLEYEL\"}";
        }
        out += "],\"venueNames\":{\"PLEYEL_PLEYEL\":\"Salle Pleyel\"}}";
        return out;
    }();
    return document;
}

// Maps a benchmark argument to its document, building it on first use. The order must match the
// names in Label; an index outside 0 to 2 gives the catalogue.
const std::string& Shape(int shape) {
    switch (shape) {
    case 0:
        return ConfigDocument();
    case 1:
        return TweetDocument();
    case 2:
        return NumbersDocument();
    default:
        return CatalogueDocument();
    }
}

// The shape index as the benchmark's label: config, tweets, numbers, catalogue.
void Label(benchmark::State& state) {
    // Indexed directly by the argument, so arguments must stay within 0 to 3.
    static constexpr const char* names[] = {"config", "tweets", "numbers", "catalogue"};
    state.SetLabel(names[state.range(0)]);
}

// The document is fetched before the loop, so generating it is not timed. The parse result is a
// temporary that ends within the pass, so releasing it counts as well.
void OursParse(benchmark::State& state) {
    const std::string& json = Shape(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonParser::ParseJsonToPropertyTree(json));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
    Label(state);
}

// Parses the same string as OursParse and also destroys its DOM in each pass, so the two times
// cover the same work.
void NlohmannParse(benchmark::State& state) {
    const std::string& json = Shape(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(json));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
    Label(state);
}

// RapidJSON's DOM with its default allocator and flags (text copied, not parsed in place).
void RapidJsonParse(benchmark::State& state) {
    const std::string& json = Shape(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new document for each pass, so no memory is carried over from the last one and freeing
        // it is timed, as for the other parsers.
        rapidjson::Document dom;
        dom.Parse(json.data(), json.size());
        // RapidJSON reports errors through this flag and does not throw. It has to be checked
        // before MemberCount, which requires the root to be an object.
        if (dom.HasParseError()) {
            state.SkipWithError("RapidJSON cannot parse the document");
            return;
        }
        benchmark::DoNotOptimize(dom.MemberCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
    Label(state);
}

// The tree is parsed once, outside the timing. Throughput is counted from the text produced, as
// its length may differ from the input's.
void OursWrite(benchmark::State& state) {
    const auto tree = JsonParser::ParseJsonToPropertyTree(Shape(static_cast<int>(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = JsonParser::GetJsonFromPropertyTree(*tree);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    Label(state);
}

void NlohmannWrite(benchmark::State& state) {
    const auto dom = nlohmann::json::parse(Shape(static_cast<int>(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = dom.dump();
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    Label(state);
}

// Both ends of the range are included, which gives the four shapes. A new shape needs a case in
// Shape, a name in Label and a higher end in all five registrations.
BENCHMARK(OursParse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannParse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(RapidJsonParse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(OursWrite)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannWrite)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
