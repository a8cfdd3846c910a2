// The rules the milling and the turning interpreter and checker share: each
// table row is a text one of the dialects meets and what the rule makes of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Lib/Nolvex/turning/block_words.h"
#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/check_words.h"

namespace nolvex::turning {
namespace {

// Runs tables of short texts through the rules for O and N words, called sub-programs and G codes.
// Two of the rules answer through their return value; NoteCalledProgramP leaves its answer in the
// shared check state, so its test resets that field for each row.
TEST(SharedRulesTest, SequenceWordsGiveTheirLettersCodes) {
    struct Row {
        const char* address;
        const char* value;
        int count;
        int code;
    };
    // For O the codes are 21 for a second word, 22 for no value, 23 for a character that is not a
    // digit and 24 beyond 99999999. N gives the same four plus 6.
    const Row rows[] = {
        {"O", "1234", 1, 0},       {"N", "99999999", 1, 0},   {"O", "1", 2, 21},   {"N", "1", 2, 27},
        {"O", "", 1, 22},          {"N", "", 1, 28},          {"O", "1.5", 1, 23}, {"N", "-1", 1, 29},
        {"O", "100000000", 1, 24}, {"N", "100000000", 1, 30},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CheckSequenceWord({r.address, r.value}, r.count), r.code) << r.address << r.value << " #" << r.count;
}

TEST(SharedRulesTest, AnM98PNamesItsLastFourDigits) {
    struct Row {
        const char* value;
        const char* block;
        const char* called;  // the end of the called file's name; nullptr: no call noted
    };
    // The number is filled up to four digits, so 12 gives O0012. An L word in the block, or a
    // block without M98, leaves the field alone.
    const Row rows[] = {
        {"12", "M98P12", "O0012.sub"},
        {"123456", "M98P123456", "O3456.sub"},
        {"1234", "G00M98P1234", "O1234.sub"},
        {"12", "M98P12L3", nullptr},
        {"12", "G04P12", nullptr},
    };
    for (const Row& r : rows) {
        char* called = checkState().calledFile;
        std::strcpy(called, "none");
        NoteCalledProgramP(r.value, r.block);
        const std::string name = called;
        if (!r.called)
            EXPECT_EQ(name, "none") << r.block;
        else
            EXPECT_TRUE(name.size() >= std::strlen(r.called) &&
                        name.compare(name.size() - std::strlen(r.called), std::string::npos, r.called) == 0)
                << r.block << " called " << name;
    }
}

TEST(SharedRulesTest, AGCodeIsFoundByItsNumber) {
    struct Row {
        const char* text;
        int number;
        bool written;
    };
    // The number is compared whole and by value: G04 and G4 are both 4, G40 is not, and a G
    // without digits is not G0.
    const Row rows[] = {
        {"G04X1", 4, true}, {"G4P5", 4, true}, {"G01G04", 4, true}, {"G40", 4, false},
        {"M4", 4, false},   {"G", 0, false},   {"XG", 0, false},    {"G121X1", 121, true},
    };
    for (const Row& r : rows) EXPECT_EQ(WritesGCode(r.text, r.number), r.written) << r.text << " G" << r.number;
}

}  // namespace
}  // namespace nolvex::turning
