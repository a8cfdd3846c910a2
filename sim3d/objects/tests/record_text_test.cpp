/*
 * Checks the parser that turns one line of text into an object record. A line holds type, name and
 * id in that order, followed by key=value pairs, and the parser reports success by its return
 * value and problems through an error string. One test reads a full line back field by field, the
 * other feeds it malformed lines.
 */
#include <gtest/gtest.h>

#include "sim3d/objects/object_record_text.h"

namespace ko3d::test {
namespace {

TEST(RecordText, ReadsTheWordsAndKeys) {
    koObjectData r;
    std::string error;
    ASSERT_TRUE(
        ParseObjectRecordText("BOX Crate 12 ext=40 scale=0.1,0.04,0.06 placement=1 slide=0.5 capacity=3 "
                              "input=2 vertex=4 material=0 color=0x00ff00",
                              r, error))
        << error;
    EXPECT_STREQ(r.type, "BOX");
    EXPECT_STREQ(r.name, "Crate");
    EXPECT_EQ(r.intId, 12);
    EXPECT_EQ(r.extId, 40);
    EXPECT_FLOAT_EQ(r.scale[1], 0.04f);
    EXPECT_EQ(r.placement, 1);
    EXPECT_FLOAT_EQ(r.slideLength, 0.5f);
    EXPECT_EQ(r.capacity, 3);
    EXPECT_EQ(r.digitalInput, 2);
    EXPECT_EQ(r.approachVertex, 4);
    // The colour is written in hexadecimal, so the parser has to honour the 0x prefix: 0x00ff00 is
    // 65280.
    EXPECT_EQ(r.color, 0x00ff00);
}

TEST(RecordText, ABadLineChangesNothing) {
    // In order: no id, an id that is not a number, two and then four scale values where three are
    // needed, an unknown key, a key without a value, and a name of 32 characters, which is too
    // long.
    const char* bad[] = {"BOX Crate",
                         "BOX Crate x",
                         "BOX Crate 1 scale=1,2",
                         "BOX Crate 1 scale=1,2,3,4",
                         "BOX Crate 1 colour=5",
                         "BOX Crate 1 ext",
                         "BOX A234567890123456789012345678901X 1"};
    for (const char* line : bad) {
        koObjectData r;
        // A marker that none of the lines contains, so a parser that wrote the id before finding
        // the error would be caught.
        r.intId = 77;
        std::string error;
        EXPECT_FALSE(ParseObjectRecordText(line, r, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
        EXPECT_EQ(r.intId, 77) << line;
    }
}

}  // namespace
}  // namespace ko3d::test
