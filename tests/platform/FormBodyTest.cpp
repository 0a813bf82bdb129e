/*
 * percentEncoded keeps ASCII letters, digits and -._~ and writes every other byte, UTF-8 bytes
 * included, as % and two uppercase hex digits; formURLEncoded joins pairs as key=value with & in
 * the given order.
 */
#include "platform/FormBody.h"

#include <gtest/gtest.h>

using namespace quorvel::platform;

TEST(FormBody, ValuesArePercentEncodedExceptUnreservedCharacters)
{
    const struct {
        std::string_view value;
        std::string_view encoded;
    } cases[] = {
        {"a+b&c", "a%2Bb%26c"},
        {"x=y z", "x%3Dy%20z"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"k4@quorvel.app", "k4%40quorvel.app"},
        {"\xEB\x82\x98/", "%EB%82%98%2F"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentEncoded(c.value), c.encoded) << c.value;
    EXPECT_EQ(formURLEncoded({{"code", "a+b&c"}, {"scope", "userdata.read"}, {"empty", ""}}),
              "code=a%2Bb%26c&scope=userdata.read&empty=");
    EXPECT_EQ(formURLEncoded({}), "");
}
