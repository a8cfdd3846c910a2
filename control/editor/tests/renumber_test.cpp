/*
 * Checks the renumbering of NC programs by feeding renumber_program lines held in memory and
 * comparing the joined text it returns. The helper run() builds the source callbacks from plain
 * values, so a test states only its lines, settings, label map and the answer to a missing label.
 * A table covers the formatting choices; separate tests cover subprogram returns, unchanged
 * programs and cancelling. The progress test builds its own source because run() installs no
 * progress callback.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "control/editor/nc_renumber.h"

namespace {

// One row of the table: `in` holds lines without their ends, `out` is the whole result joined with
// "\n", and `name` is printed when the row fails.
struct Case {
    const char* name;
    std::vector<std::string> in;
    RenumberSettings settings;
    std::string out;
};

// The callbacks capture the lines and labels by reference, which holds because renumber_program
// returns before run() does. `labels` maps an N number to its line counted from 0; a label not in
// it is reported as -1. The line callback does no range check, so indexes must stay below
// lineCount.
RenumberResult run(const std::vector<std::string>& lines, const RenumberSettings& settings,
                   const std::map<int32_t, int32_t>& labels = {}, bool continueWithoutLabel = true) {
    RenumberSource source;
    source.lineCount = static_cast<int32_t>(lines.size());
    source.line = [&](int32_t i) { return lines[static_cast<std::size_t>(i)]; };
    source.commentChars = "(;";
    source.labelLine = [&](int32_t label) {
        const auto found = labels.find(label);
        return found == labels.end() ? -1 : found->second;
    };
    source.continueWithoutLabel = [=] { return continueWithoutLabel; };
    source.lineEnd = "\n";
    return renumber_program(source, settings);
}

// With the defaults, line i counted from 0 gets the number 10 + 10 x i.
RenumberSettings settings(int nWords, int blanks, int start = 10, int increment = 10, int strip = 0) {
    RenumberSettings s;
    s.nWords = nWords;
    s.blanks = blanks;
    s.start = start;
    s.increment = increment;
    s.stripComments = strip;
    return s;
}

constexpr int kRenumber = RenumberSettings::kRenumber, kRemoveN = RenumberSettings::kRemoveN,
              kLeaveN = RenumberSettings::kLeaveN, kInsert = RenumberSettings::kInsertBlanks,
              kRemove = RenumberSettings::kRemoveBlanks, kLeave = RenumberSettings::kLeaveBlanks;

TEST(RenumberTest, LinesAreRenumberedReformattedAndStrippedAsChosen) {
    // Numbers follow the line's position, so a line that gets none still uses up its step: after
    // "%" and "O0012" the third line is 10 + 2 x 10 = N30. The line copied after M20 counts in the
    // same way.
    const Case cases[] = {
        {"renumber and insert blanks", {"G1X1Y2", "N5 G0"}, settings(kRenumber, kInsert), "N10 G1 X1 Y2\nN20 G0"},
        {"remove N words", {"N100 G1 X1"}, settings(kRemoveN, kLeave), "G1 X1"},
        {"strip comments", {"G1 X1 (fast)"}, settings(kLeaveN, kLeave, 1, 1, 1), "G1 X1"},
        {"a comment line keeps its comment when renumbering",
         {"(part one)", "G0 X1 ; go"},
         settings(kRenumber, kLeave, 10, 10, 1),
         "(part one)\nN20G0 X1"},
        {"remove blanks, lower-case n renumbered", {"n7 g0 x1 y2"}, settings(kRenumber, kRemove, 1, 1), "N1g0x1y2"},
        {"empty line gets its number, the last one stays empty",
         {"G0", "", ""},
         settings(kRenumber, kLeave),
         "N10G0\nN20\n"},
        {"$ and % and O start a line without a number",
         {"%", "O0012", "G0"},
         settings(kRenumber, kLeave),
         "%\nO0012\nN30G0"},
        {"after M20 the next line names a file and is copied",
         {"M20", "n1 part.nc", "G0X1"},
         settings(kRenumber, kInsert),
         "N10 M20\nn1 part.nc\nN30 G0 X1"},
        {"comment text is never reformatted", {"G0X1(a b  c)"}, settings(kLeaveN, kRemove), "G0X1(a b  c)"},
    };
    for (const Case& c : cases) {
        // No row passes labels or a refusal, so a cancelled result here is an error.
        const RenumberResult result = run(c.in, c.settings);
        EXPECT_EQ(result.text, c.out) << c.name;
        EXPECT_FALSE(result.cancelled) << c.name;
    }
}

TEST(RenumberTest, ASubprogramReturnFollowsItsLabelToTheLabelsNewNumber) {
    // N30 stands on line 3 (from 0): its new number is 10 + 3 x 10.
    const RenumberResult result = run({"G0", "M99 P30", "G1", "N30 G0"}, settings(kRenumber, kInsert), {{30, 3}});
    EXPECT_EQ(result.text, "N10 G0\nN20 M99 P40\nN30 G1\nN40 G0");
}

// The empty label map makes the lookup of 77 give -1, which leads to the question. Yes keeps P77
// as written and still numbers the line; no gives up the whole job, the G0 before it included.
TEST(RenumberTest, AReturnToAMissingBlockAsksAndNoCancelsTheWholeJob) {
    const RenumberResult yes = run({"M99 P77"}, settings(kRenumber, kLeave), {}, true);
    EXPECT_EQ(yes.text, "N10M99 P77");
    const RenumberResult no = run({"G0", "M99 P77"}, settings(kRenumber, kLeave), {}, false);
    EXPECT_TRUE(no.cancelled);
}

TEST(RenumberTest, NothingChangedIsReportedSoTheDocumentStaysAsItWas) {
    // Leaving both N words and blanks alone makes the default start and increment irrelevant, so
    // the existing N1 and N2 survive.
    const RenumberResult result = run({"N1 G0", "N2 G1"}, settings(kLeaveN, kLeave));
    EXPECT_FALSE(result.anyLineChanged);
    EXPECT_EQ(result.text, "N1 G0\nN2 G1");
}

TEST(RenumberTest, StopFromTheProgressWindowCancels) {
    RenumberSource source;
    source.lineCount = 3;
    source.line = [](int32_t) { return std::string("G0"); };
    int calls = 0;
    source.progress = [&](int percent) {
        // Progress is the share of lines done, in whole percent: 0 before the first of three
        // lines, then 100 / 3 = 33. Returning true on the second call asks for the stop, and the
        // final count of 2 shows that no further call follows.
        EXPECT_EQ(percent, calls == 0 ? 0 : 33);
        return ++calls == 2;
    };
    EXPECT_TRUE(renumber_program(source, settings(kRenumber, kLeave)).cancelled);
    EXPECT_EQ(calls, 2);
}

}  // namespace
