/*
 * Checks which kinds of member the binary writer accepts, and that a refusal carries the kind in
 * its message.
 */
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
    // Unknown is an enumerator of its own, so it is shown by name, while 42 is made by a cast and
    // matches none.
    const std::vector<std::pair<MemberArt, std::string>> cases = {
        {MemberArt::Reference, "Unknown Member: Reference"},
        {MemberArt::SingleDimensionalArray, "Unknown Member: SingleDimensionalArray"},
        {MemberArt::Unknown, "Unknown Member: Unknown"},
        {static_cast<MemberArt>(42), "Unknown Member: 42"},
    };
    for (const auto& [art, message] : cases) {
        try {
            BinaryMemberWriter::CheckWritable(art);
            // ADD_FAILURE records the miss without leaving the loop, so the remaining kinds are
            // still checked.
            ADD_FAILURE() << message << " was written";
        } catch (const SerializationException& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
    for (const MemberArt art : {MemberArt::Null, MemberArt::Simple, MemberArt::Complex, MemberArt::Collection,
                                MemberArt::Dictionary})
        EXPECT_NO_THROW(BinaryMemberWriter::CheckWritable(art));
}

} // namespace
