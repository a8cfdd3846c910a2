#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_builders.h"

namespace ko3d::test {
namespace {

class Catalogue : public ::testing::Test {
protected:
    void TearDown() override {
        ResetObjectTypeTable();
        ResetKinematicsTable();
    }
};

TEST_F(Catalogue, FindsTypesExactlyAndCaseSensitively) {
    struct Case {
        const char* name;
        int row;
    };
    const Case cases[] = {{"ANALOGREP", 0}, {"CNCCUBE", 157}, {"table", -1}, {"TABLE", 129},
                          {"KO5P", 49},     {"", -1},         {"KO5 ", -1}};
    for (const Case& c : cases) EXPECT_EQ(FindObjectType(c.name), c.row) << c.name;
}

}  // namespace
}  // namespace ko3d::test
