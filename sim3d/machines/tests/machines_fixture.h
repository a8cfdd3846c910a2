// A cell window on the scene library with the machines' words installed, a
// generated PELLION-like mill (tagged carriages, rotary part, spindle and
// bellows), a grid stock and a block tool whose sizes make every cut and
// probe computable by hand, and a cell file for the digital channels.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile/profile.h"
#include "sim3d/engine/protocol_codes.h"
#include "sim3d/machines/cell_commands.h"
#include "sim3d/machines/cnc_motion.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/machines/machine_models.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/machines/stock_mesh.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/objects/tests/objects_fixture.h"

namespace ko3d::test {

// The mill's geometry, metres, at all axes zero.
inline constexpr float kSpindleHeight = 0.30f;  // the spindle's origin; the tool hangs below it
inline constexpr float kToolLength = 0.05f;     // tip at 0.25
inline constexpr float kToolRadius = 0.015f;
inline constexpr float kStockTop = 0.20f;
inline constexpr float kStockHalf = 0.05f;  // x and z from -0.05 to 0.05
inline constexpr int kGrid = 11;            // vertices a side, 0.01 apart

class MachinesFixture : public ObjectsFixture {
protected:
    void SetUp() override {
        ObjectsFixture::SetUp();
        InstallMachineServices();
        ResetRobotTasks(context);
        ResetMotionLatches();
        ResetMachineFlags();
        folder = std::filesystem::temp_directory_path() /
                 ("ko3d-machines-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        context.sceneFile = (folder / "CELL.3DC").string();
    }
    void TearDown() override {
        ForgetStockMeshes();
        ForgetCellState(context);
        platform::profile_cache_clear();
        std::filesystem::remove_all(folder);
        ObjectsFixture::TearDown();
    }

    // The host sends a command to the render window.
    void command(const std::string& text) { objectsHost.deliver(COPYDATA_SIM_COMMAND, text); }

    void write_cell(const std::string& text) {
        std::ofstream(context.sceneFile) << text;
        platform::profile_cache_clear();
    }

    // One tagged block part below a parent, at a position in the parent's frame.
    static RwClump part(RwClump parent, int tag, RwV3d at, RwV3d size) {
        RwClumpBegin();
        RwSetTag(tag);
        RwVertex(0, 0, 0);
        if (size.x > 0) {
            RwTranslateCTM(at.x, at.y, at.z);
            RwBlock(size.x, size.y, size.z);
        }
        const RwClump c = RwClumpEnd();
        RwAddChildToClump(parent, c);
        return c;
    }

    // The mill: carriages 2 (x), 3 (z) on it, 4 (y, the head) on that, so
    // the tool follows all three; rotary table 5; spindle 100 on the head;
    // bellows 61..64; nothing near the tool.
    RwClump build_mill(const char* type = "PELLION", int intId = 1) {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        const RwClump root = RwClumpEnd();
        const RwClump x = part(root, 2, {0.4f, 0.05f, 0}, {0.05f, 0.05f, 0.05f});
        part(root, 5, {0.4f, 0.1f, 0.4f}, {0.05f, 0.01f, 0.05f});
        const RwClump y = part(x, 3, {0.4f, 0.05f, 0.2f}, {0.05f, 0.05f, 0.05f});
        const RwClump head = part(y, 4, {0.4f, 0.4f, 0}, {0.05f, 0.05f, 0.05f});
        spindle = part(head, 100, {}, {});
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, 0, kSpindleHeight, 0, rwREPLACE);
        RwTransformClump(spindle, m, rwREPLACE);
        for (int tag = 61; tag <= 64; ++tag) part(root, tag, {0.6f, 0, 0}, {0.001f, 0.001f, 0.001f});
        koObjectData r = record(type, intId);
        r.scale[0] = 1;  // the tool's scale factor
        r.scale[1] = r.scale[2] = 0;
        r.digitalInput = 0;
        r.productionLine[0] = 1;  // flat end mill
        AttachObjectRecord(root, r);
        RwAddClumpToScene(context.scene, root);
        return root;
    }

    // A block tool of radius kToolRadius hanging kToolLength below the spindle.
    RwClump fit_tool(RwClump mill) {
        RwClumpBegin();
        RwSetTag(101);
        RwVertex(0, 0, 0);
        RwTranslateCTM(0, -kToolLength / 2, 0);
        RwBlock(2 * kToolRadius, kToolLength, 2 * kToolRadius);
        tool = RwClumpEnd();
        RwAddChildToClump(spindle, tool);
        ObjectRecord(mill)->digitalInput = static_cast<std::int32_t>(tool);
        return tool;
    }

    // A grid of kGrid x kGrid top vertices at kStockTop over the bottom's
    // four corners at 0 (numbered last), with its top quads facing up.
    RwClump fit_stock(RwClump mill) {
        RwClumpBegin();
        RwSetTag(400);
        const float step = 2 * kStockHalf / (kGrid - 1);
        for (int i = 0; i < kGrid; ++i) {
            for (int k = 0; k < kGrid; ++k)
                RwVertex(-kStockHalf + step * static_cast<float>(i), kStockTop,
                         -kStockHalf + step * static_cast<float>(k));
        }
        for (int i = 0; i + 1 < kGrid; ++i) {
            for (int k = 0; k + 1 < kGrid; ++k) {
                const int a = 1 + i * kGrid + k;
                RwQuad(a, a + 1, a + 1 + kGrid, a + kGrid);
            }
        }
        for (float x : {-kStockHalf, kStockHalf}) {
            for (float z : {-kStockHalf, kStockHalf}) RwVertex(x, 0, z);
        }
        stock = RwClumpEnd();
        RwAddClumpToScene(context.scene, stock);
        koObjectData* r = ObjectRecord(mill);
        r->linkedClump = static_cast<std::int32_t>(stock);
        r->approachVertex = RwGetClumpNumVertices(stock);
        return stock;
    }
    // The stock's top vertex at grid position (i, k).
    RwV3d stock_vertex(int i, int k) const {
        RwV3d v;
        RwGetClumpVertex(stock, 1 + i * kGrid + k, &v);
        return v;
    }
    // A tagged obstacle standing on the ground.
    RwClump obstacle(int tag, RwV3d centre, RwV3d size) {
        RwClumpBegin();
        RwSetTag(tag);
        RwVertex(0, 0, 0);
        RwTranslateCTM(centre.x, centre.y, centre.z);
        RwBlock(size.x, size.y, size.z);
        const RwClump c = RwClumpEnd();
        RwAddClumpToScene(context.scene, c);
        return c;
    }

    // A registered mill on slot 1 with output channels 1 (spindle) and 2
    // (vise actuator) defined, its three axes written as the control program
    // writes them, and INIT state 1.
    RwClump ready_mill(const char* type = "PELLION") {
        const RwClump mill = build_mill(type);
        EXPECT_EQ(RegisterCellObject(context, mill, 1), 1);
        write_cell("[Axes1]\nNumAxes=3\n[DigitalI/O1]\nNumDChannels=2\nOUT1=" + std::string(type) +
                   "1 1 0\nOUT2=" + type + "1 4 0\n");
        ReadDigitalIO(context);
        context.initState = kInitSendAll;
        return mill;
    }

    static float joint_element(RwClump clump, int row, int column) {
        const RwMatrix m = RwCreateMatrix();
        RwGetClumpJointMatrix(clump, m);
        const float value = RwGetMatrixElement(m, row, column);
        RwDestroyMatrix(m);
        return value;
    }
    std::vector<std::string>& replies() { return objectsHost.replies; }

    std::filesystem::path folder;
    RwClump spindle = 0, tool = 0, stock = 0;
};

}  // namespace ko3d::test
