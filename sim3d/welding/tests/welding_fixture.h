// A welding cell in the cell simulation: the fixture's robot on slot 1, the
// welding machine WELDING1 and the gun GUN1 from the catalogue, a weldable
// plate and the cell set up. Tests move the gun by hand: its torch points
// straight down from its tip.
#pragma once

#include "sim3d/cell/tests/cell_fixture.h"
#include "sim3d/welding/weld_equipment.h"
#include "sim3d/welding/weld_process.h"
#include "sim3d/welding/weld_services.h"

namespace ko3d::test {

class WeldingFixture : public CellFixture {
protected:
    void SetUp() override {
        CellFixture::SetUp();
        InstallWeldingServices();
        engine().mode = kModeCellSimulation;
        build_ko4("ROBOT1", 1);
        context.initState = kInitSendAll;
        machine = create(named("WELDING", 10, "WELDING1"), 1, 0, -1);
        gun = create(named("WELDGUN", 11, "GUN1"), -1, 0, -1);
        ASSERT_NE(machine, 0u);
        ASSERT_NE(gun, 0u);
        ASSERT_EQ(SetupWeldingCell(context), 1);
        weld_trail() = WeldTrail{};
        objectsHost.replies.clear();
    }
    void TearDown() override {
        ForgetWeldState(context);
        CellFixture::TearDown();
    }
    static koObjectData named(const char* type, int id, const char* name) {
        koObjectData r = record(type, id, name);
        r.placement = 1;  // at the given height
        return r;
    }
    WeldState& state() { return weld_state(context); }
    // A weldable plate whose top lies at a height, wide enough for the probes.
    RwClump plate(RwV3d centre, float top, int id = 20, const char* type = "WELDBOX") {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        RwTranslateCTM(0, -0.005f, 0);
        RwBlock(0.2f, 0.01f, 0.2f);
        const RwClump p = RwClumpEnd();
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, centre.x, top, centre.z, rwREPLACE);
        RwTransformClump(p, m, rwREPLACE);
        AttachObjectRecord(p, record(type, id));
        RwAddClumpToScene(context.scene, p);
        return p;
    }
    // The torch tip's point (where the torch's ray starts).
    RwV3d tip() {
        RwV3d p;
        RwGetClumpOrigin(state().equipment.gunTip, &p);
        return p;
    }
    // Moves the gun so that its tip is at a point.
    void tip_to(RwV3d at) {
        const RwV3d p = tip();
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, at.x - p.x, at.y - p.y, at.z - p.z, rwREPLACE);
        RwTransformClump(gun, m, rwPOSTCONCAT);
    }
    // The robot holds the gun (as far as the process asks) over a plate.
    void holding_gun_over_plate(float gap = 0.02f) {
        EntryOfSlot(context, 1)->weldGun = 1;
        tip_to({0.5f, 0.3f, 0.5f});
        work = plate({0.5f, 0, 0.5f}, 0.3f - gap);
    }
    void joint() { command("JOINT 1 0 0 0 0 0 0 0 0"); }
    void start() {
        state().cellReady = true;
        SwitchWeldingProcess(context, machine, 1);
    }

    RwClump machine = 0, gun = 0, work = 0;
};

}  // namespace ko3d::test
