/*
 * Checks that a text is replaced by a short tag that is the same for equal input, so values can be
 * compared without being shown.
 */
#include "core/diagnostics/Redaction.h"

#include <gtest/gtest.h>

namespace Velmora::Diagnostics {
namespace {

TEST(Redaction, WritesTheFirstEightHexDigitsOfTheSha256) {
    // SHA-256("abc") = ba7816bf 8f01cfea ...; SHA-256("") is never written.
    EXPECT_EQ(Redaction::Redact("abc"), "#ba7816bf");
    EXPECT_EQ(Redaction::Redact("38400000-8cf0-11bd-b23e-10b96e40000d"),
              Redaction::Redact("38400000-8cf0-11bd-b23e-10b96e40000d"));
    // Eight hex digits hold 32 bits, so different texts can share a tag, though rarely.
    EXPECT_NE(Redaction::Redact("token-a"), Redaction::Redact("token-b"));
    EXPECT_EQ(Redaction::Redact("token-a").find("token"), std::string::npos);
    EXPECT_EQ(Redaction::Redact(""), "<empty>");
}

} // namespace
} // namespace Velmora::Diagnostics
