// Golden command scripts on one generated line (golden/GoldenLine.O2B):
// each script's commands run as a host sends them, the robots' moves run on
// the manual clock before the next line, and the host messages of each
// command ("< " lines after it) and the scene checks written beside them
// ("@ e on d": e's top device is d; "@ e gone"; "@ e part t at x y z": the
// move in the joint of e's part tagged t) must hold.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sim3d/cim/cim_machines.h"
#include "sim3d/cim/tests/cim_fixture.h"
#include "sim3d/kinematics/geometry.h"

namespace ko3d::test {
namespace {

using Lines = std::vector<std::string>;

class CimGoldenTest : public CimFixture {
protected:
    void SetUp() override {
        CimFixture::SetUp();
        ResetMachineDoors();
    }
    void TearDown() override {
        ResetMachineDoors();
        CimFixture::TearDown();
    }
    static std::string golden(const std::string& name) { return std::string(KO3D_GOLDEN_DIR) + "/" + name; }

    void run_moves() {
        CimRobotTable& robots = line_state(context).robots;
        for (int i = 0; i < 400; ++i) {
            bool busy = false;
            for (int r = 0; r < robots.count; ++r) busy = busy || !entry(r).moves.empty();
            if (!busy) return;
            clock.advance(55);
            StepCim(context);
        }
        ADD_FAILURE() << "the robots' moves do not end";
    }
    void check_scene(const std::string& check, int lineNumber) {
        std::istringstream in(check.substr(2));
        int id = 0, device = 0;
        std::string what;
        in >> id >> what >> device;
        const RwClump o = object(id);
        if (what == "gone") {
            EXPECT_EQ(o, 0) << "line " << lineNumber << ": " << check;
            return;
        }
        ASSERT_NE(o, 0) << "line " << lineNumber << ": " << check;
        if (what == "on") {
            EXPECT_EQ(GetRootClump(o), object(device)) << "line " << lineNumber << ": " << check;
            return;
        }
        // "@ e part t at x y z": the move in the joint of e's part tagged t.
        float at[3] = {};
        std::string word;
        in >> word >> at[0] >> at[1] >> at[2];
        const RwClump part = RwFindTaggedClump(o, device);
        ASSERT_TRUE(what == "part" && word == "at" && part) << "line " << lineNumber << ": " << check;
        const RwMatrix m = RwCreateMatrix();
        RwGetClumpJointMatrix(part, m);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(RwGetMatrixElement(m, 3, axis), at[axis], 1e-5) << "line " << lineNumber << ": " << check;
        RwDestroyMatrix(m);
    }
    void run_script(const std::string& name) {
        ASSERT_EQ(load("GoldenLine.O2B", read_file(golden("GoldenLine.O2B"))), 1);
        messages();
        std::ifstream script(golden(name));
        ASSERT_TRUE(script) << name;
        std::string command;
        Lines expected;
        int number = 0, commandLine = 0;
        auto finish = [&] {
            if (command.empty()) return;
            run(command);
            run_moves();
            EXPECT_EQ(messages(), expected) << name << " line " << commandLine << ": " << command;
            command.clear();
            expected.clear();
        };
        for (std::string line; std::getline(script, line);) {
            ++number;
            if (line.empty() || line[0] == '#') continue;
            if (line.rfind("< ", 0) == 0) {
                expected.push_back(line.substr(2));
            } else if (line.rfind("@ ", 0) == 0) {
                finish();
                check_scene(line, number);
            } else {
                finish();
                command = line;
                commandLine = number;
            }
        }
        finish();
    }
};

TEST_F(CimGoldenTest, Objects) { run_script("objects.cim"); }
TEST_F(CimGoldenTest, Palettes) { run_script("palettes.cim"); }
TEST_F(CimGoldenTest, PlacesAndTransfers) { run_script("places.cim"); }
TEST_F(CimGoldenTest, MachinesAndErrorSigns) { run_script("machines.cim"); }

}  // namespace
}  // namespace ko3d::test
