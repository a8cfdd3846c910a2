/*
 * Checks a Guid's text form: either letter case parses to the same value, printing gives capitals
 * in braces, and a malformed text gives an empty result.
 */
#include "platform/com/guid.h"

#include <gtest/gtest.h>

namespace platform::com {
namespace {

TEST(ComGuid, ReadsEitherLetterCaseAsTheSameIdentifier) {
    // Being constexpr, this also makes the compiler run Guid::from, so the parser has to work in a
    // constant expression.
    constexpr Guid upper = Guid::from("{70910EA7-0AC5-4B51-8E12-58667F99B21A}");
    const auto lower = Guid::parse("{70910ea7-0ac5-4b51-8e12-58667f99b21a}");
    ASSERT_TRUE(lower);
    EXPECT_EQ(upper, *lower);
    EXPECT_EQ(upper.to_string(), "{70910EA7-0AC5-4B51-8E12-58667F99B21A}");
    EXPECT_NE(upper, Guid::from("{70910EA7-0AC5-4B51-8E12-58667F99B21B}"));
}

TEST(ComGuid, RefusesEveryOtherShape) {
    // The fifth text has the right length of 38 characters but one hyphen moved to the end, so a
    // check of the length alone would accept it.
    for (const char* text : {"", "70910EA7-0AC5-4B51-8E12-58667F99B21A", "{70910EA7-0AC5-4B51-8E12-58667F99B21}",
                             "{70910EA7-0AC5-4B51-8E12-58667F99B21AA}", "{70910EA70AC5-4B51-8E12-58667F99B21A-}",
                             "{70910EG7-0AC5-4B51-8E12-58667F99B21A}", "[70910EA7-0AC5-4B51-8E12-58667F99B21A]"}) {
        EXPECT_FALSE(Guid::parse(text)) << text;
    }
}

}  // namespace
}  // namespace platform::com
