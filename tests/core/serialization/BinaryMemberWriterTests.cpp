#include "core/serialization/BinaryMemberWriter.h"

#include "core/serialization/SerializationException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Velmora::Serialization;

// Kinds the writer has no layout for are refused by name; a value that names no kind shows its
// number.
TEST(BinaryMemberWriterTest, AMemberOfAKindWithoutLayoutIsRefusedNamingTheKind) {
    const std::vector<std::pair<MemberArt, std::string>> cases = {
        {MemberArt::Reference, "Unknown Member: Reference"},
        {MemberArt::SingleDimensionalArray, "Unknown Member: SingleDimensionalArray"},
        {MemberArt::Unknown, "Unknown Member: Unknown"},
        {static_cast<MemberArt>(42), "Unknown Member: 42"},
    };
    for (const auto& [art, message] : cases) {
        Member root;
        root.art = art;
        root.name = "Root";
        try {
            (void)BinaryMemberWriter().Write(root);
            ADD_FAILURE() << message << " was written";
        } catch (const SerializationException& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
}

} // namespace
