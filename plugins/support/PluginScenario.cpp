/*
 * Turns scenario JSON into scripted answers and gives typed reads of their values. Load passes a
 * file's text to Parse, which walks the tree from class to method to answer and checks names
 * against the catalogue on the way. The readers throw Failure with the place of the mistake and
 * Parse turns it into the error text, so a scenario comes back whole or not at all. The tree keeps
 * scalars in Properties and objects and arrays in PropertyTrees, which is why each level looks at
 * both.
 */
#include "plugins/support/PluginScenario.h"

#include "core/json/JsonParser.h"
#include "plugins/support/PluginCatalogue.h"

#include <charconv>
#include <exception>
#include <fstream>
#include <sstream>

namespace NativePlugins {

using Velmora::PropertyTree;
using Velmora::Serialization::Json::JsonObjectType;
using Velmora::Serialization::Json::JsonParser;

namespace {

// Thrown by the readers below and caught in Parse. It does not derive from std::exception, so a
// handler for that type would let it pass.
struct Failure {
    std::string place;
    std::string what;
};

// Takes the text only when it is a number to its last character: "1.5" gives 1.5, while "1.5x" and
// the out-of-range "1e999" give nothing. from_chars ignores the locale, so the decimal sign is a
// point whatever the locale says.
[[nodiscard]] std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A delay: a number of seconds, at least 0, or null for "never on its own".
[[nodiscard]] std::optional<double> ReadDelay(const PropertyTree::Cell& cell, const std::string& place) {
    const auto kind = JsonParser::KindOf(cell);
    if (kind == JsonObjectType::Null)
        return std::nullopt;
    const auto seconds = kind == JsonObjectType::Number ? ParseNumber(cell.Value()) : std::nullopt;
    if (!seconds || *seconds < 0)
        throw Failure{place, "a delay is a number of seconds (0 or more) or null"};
    return seconds;
}

// Fields left out keep the defaults of PluginAnswer: success, no wait, no separate window delay.
// Scalars are read in the first loop, the nested values object in the second, and an unknown field
// fails in either.
[[nodiscard]] PluginAnswer ReadAnswer(const PropertyTree& tree, const std::string& place) {
    PluginAnswer answer;
    for (const auto& [key, cell] : tree.Properties()) {
        const std::string at = place + "/" + key;
        if (key == "outcome") {
            if (JsonParser::KindOf(*cell) != JsonObjectType::String || cell->Value().empty())
                throw Failure{at, "the outcome is a non-empty text"};
            answer.outcome = cell->Value();
        } else if (key == "delay") {
            answer.delay = ReadDelay(*cell, at);
        } else if (key == "windowDelay") {
            // A null here sets the outer optional with an empty inner one, so DelayFor(true) gives
            // no delay even when delay is 0.5. Leaving the field out keeps the outer one empty,
            // and DelayFor falls back to delay.
            answer.windowDelay = ReadDelay(*cell, at);
        } else if (key == "values") {
            // A null is let through and ends as the empty tree made below; a text or number is
            // refused.
            if (JsonParser::KindOf(*cell) != JsonObjectType::Null)
                throw Failure{at, "values are an object"};
        } else {
            throw Failure{at, "unknown field (an answer has outcome, values, delay, windowDelay)"};
        }
    }
    for (const auto& [key, sub] : tree.PropertyTrees()) {
        if (key != "values" || sub->HasSequentialLayout())
            throw Failure{place + "/" + key,
                          key == "values" ? "values are an object"
                                          : "unknown field (an answer has outcome, values, delay, windowDelay)"};
        answer.values = sub;
    }
    if (!answer.values)
        answer.values = std::make_shared<PropertyTree>();
    return answer;
}

[[nodiscard]] std::vector<PluginAnswer> ReadAnswers(const PropertyTree& tree, const std::string& place) {
    std::vector<PluginAnswer> answers;
    if (!tree.HasSequentialLayout()) {
        answers.push_back(ReadAnswer(tree, place));
        return answers;
    }
    // Scalar entries of a list show up as properties, so ["success"] is refused here.
    if (!tree.Properties().Empty())
        throw Failure{place + "/" + tree.Properties().begin()->first, "an answer is an object"};
    for (const auto& [index, answer] : tree.PropertyTrees())
        answers.push_back(ReadAnswer(*answer, place + "/" + index));
    if (answers.empty())
        throw Failure{place, "a method needs at least one answer"};
    return answers;
}

} // namespace

PluginScenario::ParseResult PluginScenario::Parse(std::string_view json, const std::string& fileName,
                                                  const PluginCatalogue& catalogue) {
    std::shared_ptr<PropertyTree> root;
    try {
        root = JsonParser::ParseJsonToPropertyTree(json);
    } catch (const std::exception& error) {
        return {std::nullopt, fileName + ": " + error.what()};
    }
    if (!root)
        return {std::nullopt, fileName + ": the scenario is not a JSON object"};
    PluginScenario scenario;
    try {
        if (root->HasSequentialLayout())
            throw Failure{"/", "the scenario is an object of plug-in classes"};
        if (!root->Properties().Empty())
            throw Failure{root->Properties().begin()->first, "a plug-in class holds an object of methods"};
        for (const auto& [className, methods] : root->PropertyTrees()) {
            if (!catalogue.HasClass(className))
                throw Failure{className, "unknown plug-in class"};
            if (methods->HasSequentialLayout())
                throw Failure{className, "a plug-in class holds an object of methods"};
            // A scalar in place of an answer, such as "getAdvertisingId": 5, would not appear in
            // the loop below and would be skipped in silence.
            if (!methods->Properties().Empty())
                throw Failure{className + "/" + methods->Properties().begin()->first,
                              "a method holds an answer or a list of answers"};
            for (const auto& [methodName, answers] : methods->PropertyTrees()) {
                const std::string place = className + "/" + methodName;
                if (!catalogue.HasMethod(className, methodName))
                    throw Failure{place, "unknown method of " + className};
                scenario.Set(className, methodName, ReadAnswers(*answers, place));
            }
        }
    } catch (const Failure& failure) {
        // For a single answer with delay -1 the text reads "FILE: at 'CLASS/METHOD/delay': a delay
        // is a number of seconds (0 or more) or null".
        return {std::nullopt, fileName + ": at '" + failure.place + "': " + failure.what};
    }
    return {std::move(scenario), {}};
}

PluginScenario::ParseResult PluginScenario::Load(const std::filesystem::path& file,
                                                 const PluginCatalogue& catalogue) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return {std::nullopt, file.string() + ": the plug-in scenario cannot be read"};
    std::ostringstream text;
    text << stream.rdbuf();
    return Parse(text.str(), file.string(), catalogue);
}

// The pointer leads into this scenario, so it must not be kept across a Set of the same method or
// past the scenario's life.
const std::vector<PluginAnswer>* PluginScenario::Answers(std::string_view className,
                                                         std::string_view methodName) const {
    const auto methods = classes_.find(className);
    if (methods == classes_.end())
        return nullptr;
    const auto answers = methods->second.find(methodName);
    return answers == methods->second.end() ? nullptr : &answers->second;
}

void PluginScenario::Set(std::string className, std::string methodName, std::vector<PluginAnswer> answers) {
    // Answers scripted in code may come without a values tree and get an empty one, as parsed
    // answers do.
    for (auto& answer : answers)
        if (!answer.values)
            answer.values = std::make_shared<PropertyTree>();
    classes_[std::move(className)][std::move(methodName)] = std::move(answers);
}

// A number or boolean gives its stored text, and an empty text is returned as such; a missing key
// or a null gives the fallback.
std::string PluginAnswer::Text(std::string_view key, std::string_view fallback) const {
    const auto cell = values ? values->GetProperty(key) : nullptr;
    if (!cell || JsonParser::KindOf(*cell) == JsonObjectType::Null)
        return std::string(fallback);
    return cell->Value();
}

// A "true" in quotes is a string, not a boolean, and gives the fallback.
bool PluginAnswer::Flag(std::string_view key, bool fallback) const {
    const auto cell = values ? values->GetProperty(key) : nullptr;
    if (!cell || JsonParser::KindOf(*cell) != JsonObjectType::Boolean)
        return fallback;
    return cell->Value() == "true";
}

double PluginAnswer::Number(std::string_view key, double fallback) const {
    const auto cell = values ? values->GetProperty(key) : nullptr;
    if (!cell || JsonParser::KindOf(*cell) != JsonObjectType::Number)
        return fallback;
    return ParseNumber(cell->Value()).value_or(fallback);
}

// Counts a key whose value is null as present, although Text gives its fallback for it.
bool PluginAnswer::Has(std::string_view key) const {
    return values && (values->GetProperty(key) != nullptr || values->PropertyTrees().Find(key) != nullptr);
}

// The returned tree is shared with the scenario and with other copies of this answer, so changing
// it changes what later calls are answered.
std::shared_ptr<PropertyTree> PluginAnswer::Tree(std::string_view key) const {
    if (!values)
        return nullptr;
    const auto* found = values->PropertyTrees().Find(key);
    return found ? *found : nullptr;
}

} // namespace NativePlugins
