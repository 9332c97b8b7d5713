/*
 * Checks that a parameter map turns into a percent-encoded query string, and that such a payload
 * travels in the address of a GET and has no body.
 */
#include "core/web/UrlEncodedPayload.h"

#include <gtest/gtest.h>

namespace {

using Velmora::Web::UrlEncodedPayload;

UrlEncodedPayload::Parameters Params(std::initializer_list<std::pair<const char*, const char*>> entries) {
    UrlEncodedPayload::Parameters parameters;
    for (const auto& [key, value] : entries)
        parameters.Add(key, value);
    return parameters;
}

TEST(UrlEncodedPayloadTest, BuildsAQueryInMapOrder) {
    // The z row shows that parameters keep the order in which they were added and are not sorted.
    // A space becomes %20, and a literal plus is escaped as %2B. Escaping works on UTF-8 bytes, so
    // é, which is C3 A9, gives %C3%A9. Without any parameters even the question mark is left out.
    const std::pair<UrlEncodedPayload::Parameters, std::string> cases[] = {
        {Params({{"q", "a b"}, {"n", "1"}}), "?q=a%20b&n=1"},
        {Params({{"z", "1"}, {"a", "2"}}), "?z=1&a=2"},
        {Params({{"a&b=c", "x"}}), "?a%26b%3Dc=x"},
        {Params({{"k", "é/?#&=+"}}), "?k=%C3%A9%2F%3F%23%26%3D%2B"},
        {Params({{"keep", "AZaz09-._~"}}), "?keep=AZaz09-._~"},
        {Params({{"empty", ""}}), "?empty="},
        {Params({}), ""},
    };
    for (const auto& [parameters, expected] : cases)
        EXPECT_EQ(UrlEncodedPayload::CreateFromDictionary(parameters)->Payload(), expected);
    EXPECT_EQ(UrlEncodedPayload::CreateFromDictionary()->Payload(), "");
}

TEST(UrlEncodedPayloadTest, GoesIntoTheAddressOfAGet) {
    const auto payload = UrlEncodedPayload::CreateFromDictionary();
    EXPECT_EQ(payload->ContentType(), "application/x-www-form-urlencoded");
    EXPECT_EQ(payload->DefaultMethod(), "GET");
    EXPECT_TRUE(payload->AttachToUri());
    EXPECT_FALSE(payload->BinaryData().has_value());
}

} // namespace
