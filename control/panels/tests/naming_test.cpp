/*
 * Checks that a file name is whatever follows the last slash or backslash, and that a machine
 * type's name gives a fixed model index, or -1 when it is not known.
 */
#include <gtest/gtest.h>

#include "control/panels/common/naming.h"

namespace {

TEST(Naming, FileNameIsTheLastElementOfThePath) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\Mivo\\Programs\\PART1.NC", "PART1.NC"},
        {"/home/op/programs/part2.nc", "part2.nc"},
        {"PART3.NC", "PART3.NC"},
        {"C:\\Mivo\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(copy_file_name(c.path), c.name) << c.path;
        // Filled beforehand, so that a path without a name, such as "C:\\Mivo\\", must overwrite
        // the buffer with an empty string to pass.
        char out[64] = "garbage";
        copy_file_name(c.path, out);
        EXPECT_STREQ(out, c.name);
    }
}

TEST(Naming, ModelIndexOfTheMachineType) {
    EXPECT_EQ(machine_model_index("ROUTER"), 4);
    EXPECT_EQ(machine_model_index("orvalo"), 8);
    EXPECT_EQ(machine_model_index("Dido"), 1);
    EXPECT_EQ(machine_model_index("VETTRA"), 11);
    EXPECT_EQ(machine_model_index("ORVALO "), -1);  // compared exactly
    EXPECT_EQ(machine_model_index(""), -1);

    EXPECT_EQ(get_machine_model_index(), -1);  // no machine yet
    set_machine_type_source([] { return std::string("pellion"); });
    EXPECT_EQ(get_machine_model_index(), 5);
    // The source is kept beyond this call, so it is emptied again to leave no machine type behind
    // for later tests.
    set_machine_type_source({});
}

}  // namespace
