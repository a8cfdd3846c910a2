// Golden command scripts on one generated line (golden/GoldenLine.O2B):
// each script's commands run as a host sends them, the robots' moves run on
// the manual clock before the next line, and the host messages of each
// command ("< " lines after it) and the scene checks written beside them
// ("@ ..." lines, read by check_scene) must hold.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sim3d/cell/device_builders.h"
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
        InstallDeviceBuilders();  // the cell's devices as the program builds them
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
    // "@ e on d": e's top device is d; "@ e gone"; "@ e at x y z": e's
    // origin in the world; "@ e part t at x y z": the move in the joint of
    // e's part tagged t; "@ s tool on d": the tool of station s hangs on d.
    void check_scene(const std::string& check, int lineNumber) {
        const std::string where = "line " + std::to_string(lineNumber) + ": " + check;
        std::istringstream in(check.substr(2));
        int id = 0;
        std::string what;
        in >> id >> what;
        const RwClump o = object(id);
        if (what == "gone") {
            EXPECT_EQ(o, 0) << where;
            return;
        }
        ASSERT_NE(o, 0) << where;
        int device = 0;
        std::string word;
        if (what == "on") {
            in >> device;
            EXPECT_EQ(GetRootClump(o), object(device)) << where;
        } else if (what == "tool") {
            in >> word >> device;
            const RwClump tool = ObjectRecord(o)->linkedClump;
            ASSERT_TRUE(word == "on" && tool) << where;
            EXPECT_EQ(GetRootClump(tool), object(device)) << where;
        } else if (what == "at") {
            expect_at(o, 0, in, where);
        } else {
            in >> device >> word;
            const RwClump part = RwFindTaggedClump(o, device);
            ASSERT_TRUE(what == "part" && word == "at" && part) << where;
            expect_at(part, 1, in, where);
        }
    }
    // The translation of the clump's world matrix (0) or of its joint (1).
    static void expect_at(RwClump clump, int joint, std::istream& in, const std::string& where) {
        float at[3] = {};
        in >> at[0] >> at[1] >> at[2];
        ASSERT_TRUE(in) << where;
        const RwMatrix m = RwCreateMatrix();
        if (joint) RwGetClumpJointMatrix(clump, m);
        else RwGetClumpLTM(clump, m);
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(RwGetMatrixElement(m, 3, axis), at[axis], 1e-5) << where;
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
TEST_F(CimGoldenTest, StorageTower) { run_script("tower.cim"); }

}  // namespace
}  // namespace ko3d::test
