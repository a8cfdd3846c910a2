// Random bytes and malformed words through the parser and the interpreter:
// every line ends in a result code with its text, never in a crash.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "control/kernel/tests/nc_test_support.h"

namespace {

// Accepts zero and two closed ranges of codes, so a result between or beyond them fails the
// caller. A code added outside these bounds fails here until they are widened.
bool known_code(int32_t code) {
    return code == 0 || (code >= IERR_UNKNOWN && code <= IERR_ENCODER_LIMITS) ||
           (code >= IERR_OUT_OF_MEMORY && code <= IERR_INVALID_SYNTAX);
}

std::string random_bytes(std::mt19937& rng) {
    // The draw is made in int because the standard does not define this distribution for character
    // types. Bytes run from 0 to 255, so a line may hold zero bytes and line breaks, or be empty.
    std::uniform_int_distribution<int> length(0, 200), byte(0, 255);
    std::string line(static_cast<std::size_t>(length(rng)), ' ');
    for (char& c : line) c = static_cast<char>(byte(rng));
    return line;
}

// Words that look almost right: real letters and codes with odd numbers,
// brackets, variables, comments and slashes in between.
std::string malformed_words(std::mt19937& rng) {
    static const char* const pieces[] = {
        "G",
        "M",
        "X",
        "Y",
        "Z",
        "A",
        "I",
        "J",
        "K",
        "F",
        "S",
        "T",
        "D",
        "H",
        "L",
        "P",
        "Q",
        "R",
        "C",
        "N",
        "/",
        "#",
        "#1",
        "#100",
        "#9100",
        "#500=",
        "=",
        "[",
        "]",
        "[1+",
        "[V3]",
        "[#100*2]",
        "(",
        ")",
        ";",
        "$",
        "%",
        "0",
        "1",
        "2",
        "3",
        "4",
        "17",
        "18",
        "41",
        "43",
        "53",
        "54",
        "68",
        "81",
        "91",
        "92.1",
        "-",
        "+",
        ".",
        "E",
        "e99",
        "1e400",
        "999999999999",
        "-0.0001",
        " ",
        "  ",
        "\t",
        "^",
        "~",
        ",",
        "M70",
        "M71",
        "M22",
        "G2",
        "G3",
        "R",
        "R-1",
        "G16",
        "G51",
        "P0",
        "H-3",
        "M98",
        "M99",
        "G28",
        "G30",
        "G10",
        "G31",
        "G39",
    };
    constexpr int count = sizeof(pieces) / sizeof(pieces[0]);
    std::uniform_int_distribution<int> n(0, 30), pick(0, count - 1);
    std::string line;
    // The pieces join without separators, so "G" then "17" reads as G17, and "1" then "2" as 12. A
    // draw of 0 gives an empty line.
    for (int k = n(rng); k > 0; --k) line += pieces[pick(rng)];
    return line;
}

TEST(NcRobustnessTest, RandomAndMalformedLinesGiveCodesNotCrashes) {
    std::mt19937 rng(20240611);
    NcMachine m;
    m.interp->flags |= INTERP_REFERENCE_SET | INTERP_OPTIONAL_SKIP | INTERP_OPTIONAL_STOP;
    // Taken once the machine is built, so that blocks its set-up may hold do not count as lost.
    const uint32_t poolFree = pool_free_count();
    int errors = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string line = (i % 2) ? random_bytes(rng) : malformed_words(rng);
        const int32_t result = m.run(line);
        ASSERT_TRUE(known_code(result)) << "line " << i << " gave " << result;
        // NcMachine::run fills lastLine after the parser returns, and the generator makes lines of
        // up to 200 bytes.
        ASSERT_LE(m.lastLine.size(), kLineMaxLength);
        errors += result != 0;
        // The records are examined even when the result is 0.
        for (ListNode* n = m.errors->first; n; n = n->next) {
            const auto* record = static_cast<const ErrorRecord*>(n->data);
            ASSERT_TRUE(known_code(record->code));
            ASSERT_EQ(record->text, interp_error_text(record->code));
            ASSERT_GE(record->column, 1);
            ASSERT_LE(record->column, static_cast<int>(kLineMaxLength));
        }
        error_list_clear(m.errors);
        // The types are ignored; the call matters because it frees the blocks, which the pool
        // count at the end depends on.
        m.take_types();
        // A run ends with a reset, as the engine's run preparation does.
        if (i % 500 == 499) {
            interp_reset(m.interp);
            // Repeats the three settings of the NcMachine constructor. The last pass, i = 3999,
            // also ends in this branch, so the pool is compared after a reset.
            interp_set_axis_count(m.interp, 3);
            interp_set_feed(m.interp, 10);
            interp_set_arc_resolution(m.interp, 5);
        }
    }
    EXPECT_GT(errors, 1000) << "the generator should mostly make bad lines";
    EXPECT_EQ(pool_free_count(), poolFree) << "no block is lost";
}

}  // namespace
