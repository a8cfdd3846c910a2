// The cell's machines through the control: a machine created in a cell
// simulation follows CNCSETPOS, axis counts answer by dispatch id, and a
// plug-in's movement runs on the window's timer.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "sim3d/control/render_window.h"
#include "sim3d/control/tests/control_fixture.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/render/rwl.h"

namespace ko3d::test {
namespace {

using CellMachines = ControlFixture;

// Goes the whole way from dispatch call to geometry: objects are created by name, a text command
// moves one, and the joint matrix of its part with tag 2 shows the result.
TEST_F(CellMachines, AMachineCreatedInTheCellFollowsPositions) {
    const auto control = make_control();
    RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 4)));
    ASSERT_TRUE(window);
    SimWindowContext& context = *window->context();
    // The number that ends the text becomes the object's id: 1 for the mill and 2 for the Scara,
    // as the lookups below use them.
    ASSERT_EQ(
        call_short(*control, "CreateAtLocation", {std::string("PELLION Mill1 1"), 0.0f, 0.0f, 0.0f, std::int16_t(0)}),
        1);
    ASSERT_EQ(
        call_short(*control, "CreateAtLocation", {std::string("KO14 Scara1 2"), 1.0f, 0.0f, 0.0f, std::int16_t(0)}), 1);
    // The Scara answers its four axes, while the mill, an existing object too, answers 0.
    EXPECT_EQ(call_short(*control, "GetRobotNumAxis", {std::int16_t(2)}), 4);
    EXPECT_EQ(call_short(*control, "GetRobotNumAxis", {std::int16_t(1)}), 0);
    call_short(*control, "SendMsg", {std::string("CNCSETPOS 1 100000 0 0 0 0"), std::int16_t(0)});
    const RwClump table = RwFindTaggedClump(FindObjectByIntID(context, 1), 2);
    ASSERT_NE(table, 0u);
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpJointMatrix(table, m);
    // Row 3 of the matrix holds the translation, so this is the table's x. The command's 100000
    // units moved it by -0.01, which makes one unit -0.0000001.
    EXPECT_NEAR(RwGetMatrixElement(m, 3, 0), -0.01f, 1e-7);
    RwDestroyMatrix(m);
}

// Expects the same movement as for a created mill, but the machine comes from a file written by
// the test, so loading must also make it ready for CNCSETPOS.
TEST_F(CellMachines, AMachineLoadedFromACellFileFollowsPositions) {
    const auto control = make_control();
    RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 4)));
    ASSERT_TRUE(window);
    SimWindowContext& context = *window->context();
    const std::string scene = ::testing::TempDir() + "loaded_mill.3DC";
    std::FILE* file = std::fopen(scene.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Count must agree with the number of OB lines that follow, here one.
    std::fputs("[Objects]\nCount=1\nOB1=Mill1,PELLION,1,0,0,0,0,0,1,1,1,0,0,1,0,0,0,1,0,0,0\n", file);
    std::fclose(file);
    call_short(*control, "SendMsg", {std::string("LOADFILE ") + scene, std::int16_t(0)});
    call_short(*control, "SendMsg", {std::string("CNCSETPOS 1 100000 0 0 0 0"), std::int16_t(0)});
    const RwClump mill = FindObjectByIntID(context, 1);
    // The answer to LOADFILE is not looked at; finding object 1 is what shows that the scene was
    // loaded.
    ASSERT_NE(mill, 0u);
    const RwClump table = RwFindTaggedClump(mill, 2);
    ASSERT_NE(table, 0u);
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpJointMatrix(table, m);
    EXPECT_NEAR(RwGetMatrixElement(m, 3, 0), -0.01f, 1e-7);
    RwDestroyMatrix(m);
    std::remove(scene.c_str());
}

// Queues a movement through the exported plug-in function, then steps a hand-driven clock and
// timer, so no real time has to pass.
TEST_F(CellMachines, APlugInsMovementRunsOnTheTimer) {
    const auto control = make_control();
    RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 4)));
    ASSERT_TRUE(window);
    SimWindowContext& context = *window->context();
    ASSERT_EQ(call_short(*control, "CreateAtLocation", {std::string("KO4 Arm1 1"), 0.0f, 0.0f, 0.0f, std::int16_t(0)}),
              1);
    const RwClump arm = FindObjectByIntID(context, 1);
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the function
    // found in it shares the engine state that the control uses. The handle still counts as a
    // reference, which dlclose gives back.
    void* library = dlopen("libKo3DSim.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    using Movement = int (*)(RwClump, RwClump, const float*, float, int, int);
    const auto add = reinterpret_cast<Movement>(dlsym(library, "KO_AddUserMovementToList"));
    const float position[3] = {0.25f, 0, 0};
    // The exported function has no context parameter, so the arm's window has to be current before
    // the call.
    SetCurrentContext(&context);
    ASSERT_EQ(add(arm, arm, position, 0, 2, static_cast<int>(platform::tick_count() + 100)), 1);
    EXPECT_TRUE(engine().timedStepOn);
    // The movement is due 100 ms after it was queued. At 101 ms the deadline has passed, so a
    // single tick must put the arm at the full 0.25 and switch the timed step off again.
    clock.advance(101);
    timers.tick(clock);
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpJointMatrix(arm, m);
    EXPECT_NEAR(RwGetMatrixElement(m, 3, 0), 0.25f, 1e-6);
    RwDestroyMatrix(m);
    EXPECT_FALSE(engine().timedStepOn);
    dlclose(library);
}

// A cell file's machine takes controller slot 1 and its channels are read,
// and loading the file again gives the slot to the new machine.
TEST_F(CellMachines, ALoadedCellsMachineTakesItsSlotAndChannels) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("ko3d_cell_slots_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path cell = folder / "PellionCell.3DC";
    fs::copy_file(KO3D_SAMPLE_DIR "/PellionCell.3DC", cell, fs::copy_options::overwrite_existing);
    const auto control = make_control();
    RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 4, cell.string())));
    ASSERT_TRUE(window);
    SimWindowContext& context = *window->context();
    // Looks the machine up by name on each call, because LOADFILE replaces it and a handle kept
    // from before would belong to the old one.
    const auto table_x = [&] {
        const RwClump table = RwFindTaggedClump(FindObjectByName(context, "Pellion1"), 2);
        const RwMatrix m = RwCreateMatrix();
        RwGetClumpJointMatrix(table, m);
        const float x = RwGetMatrixElement(m, 3, 0);
        RwDestroyMatrix(m);
        return x;
    };
    const auto send = [&](const std::string& text) { call_short(*control, "SendMsg", {text, std::int16_t(0)}); };
    send("INIT 1 2");
    // The 1 is the slot that INIT named, followed by one 0 for each of the four digital channels
    // read from the file.
    EXPECT_EQ(host->replies.back(), "INPUT_DIGITAL 1 0 0 0 0 ");  // NumDChannels=4
    send("CNCSETPOS 1 100000 0 0 0 0");
    EXPECT_NEAR(table_x(), -0.01f, 1e-7);
    send("LOADFILE " + cell.string());
    send("CNCSETPOS 1 200000 0 0 0 0");
    // The second target differs from the first, so a table left at -0.01 or a new one that never
    // moved would both fail; only the reloaded machine answering to slot 1 gives -0.02.
    EXPECT_NEAR(table_x(), -0.02f, 1e-7);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace ko3d::test
