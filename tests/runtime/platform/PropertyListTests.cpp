/*
 * Feeds property lists from the fuzz corpus to the reader and compares the flat text map and the
 * error it returns. XML and binary lists go through the same call, so the reader tells them apart
 * by content. A failure is reported as an empty map together with a message.
 */
#include "runtime/platform/PropertyList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace Runtime {
namespace {

// A file that cannot be opened yields an empty string, which then shows up as an unexpected "the
// property list is empty" error.
std::string Fixture(const char* name) {
    std::ifstream in(std::string(ROVANTO_FIXTURES_DIR) + "/../../fuzz/corpus/property_list_fuzz/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PropertyListTest, ScalarsReadAsTextAndStructuresAreLeftOut) {
    const auto result = ReadPropertyListDictionary(Fixture("scalars.plist"));
    EXPECT_EQ(result.error, "");
    // Booleans become "True" and "False", and numbers become their decimal text. The exact map
    // comparison also proves that no entry appears for a nested structure.
    EXPECT_EQ(result.values, (std::map<std::string, std::string>{
                                 {"flag", "True"}, {"off", "False"}, {"n", "-42"}, {"r", "2.5"}}));
}

TEST(PropertyListTest, BinaryListsReadLikeXmlOnes) {
    const auto result = ReadPropertyListDictionary(Fixture("binary.bplist"));
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.values, (std::map<std::string, std::string>{
                                 {"IronSource_id", "k"}, {"flag", "True"}, {"n", "7"}, {"r", "0.1"}}));
}

TEST(PropertyListTest, WhatIsNoDictionaryReadsAsNoValuesWithAnError) {
    for (const auto& [name, error] : std::vector<std::pair<std::string, std::string>>{
             {"array-root.plist", "the property list's root is not a dictionary"},
             {"text", "the text is not a property list"},
             {"truncated.plist", "the text is not a property list"},
             {"nul-in-key.bplist", "the property list holds a text with a NUL character"}}) {
        const auto result = ReadPropertyListDictionary(Fixture(name.c_str()));
        EXPECT_TRUE(result.values.empty()) << name;
        EXPECT_EQ(result.error, error) << name;
    }
    EXPECT_EQ(ReadPropertyListDictionary("").error, "the property list is empty");
}

} // namespace
} // namespace Runtime
