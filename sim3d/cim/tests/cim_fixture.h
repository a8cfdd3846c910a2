// A production-line window with the command set installed: a line file
// with one conveyor (its stations given by the test), devices made as
// plain blocks with their records, and the host's message line.
#pragma once

#include <string>
#include <vector>

#include "sim3d/cim/cim_commands.h"
#include "sim3d/cim/cim_objects.h"
#include "sim3d/cim/cim_services.h"
#include "sim3d/cim/cim_state.h"
#include "sim3d/line/tests/line_fixture.h"

namespace ko3d::test {

class CimFixture : public LineFixture {
protected:
    void SetUp() override {
        LineFixture::SetUp();
        InstallCimServices();
    }
    void TearDown() override {
        ForgetCimState(context);
        LineFixture::TearDown();
    }
    // A conveyor (external id 20) of a 2 m by 1 m loop; points "x,z,station".
    static std::string conveyor_file(const std::vector<std::string>& points, const std::string& extra = "") {
        std::string text = "[General]\nNumConveyers=1\nSpeed=2\n" + extra +
                           "[Conveyer0]\nWidth=0.2\nRadius=0.3\nCycleTime=20.0\nDirection=0\n"
                           "Basic=Belt1,CNV,20,20,0,0,0\nParts=8\nPart0=0,0\nPart1=4,2.0\nPart2=3,0\nPart3=4,1.0\n"
                           "Part4=2,0\nPart5=4,2.0\nPart6=1,0\nPart7=4,1.0\nNumCTRLPt=" +
                           std::to_string(points.size()) + "\n";
        for (std::size_t i = 0; i < points.size(); ++i) text += "CTRLPt" + std::to_string(i) + "=" + points[i] + "\n";
        return text + "[Objects]\nCount=0\n";
    }
    // A device of the type as a small block with its record, at (x, 0, z).
    RwClump device(const char* type, int extId, float x = 0, float z = 0, int capacity = 0, int rows = 0) {
        RwModelBegin();
        RwClumpBegin();
        RwBlock(0.1f, 0.1f, 0.1f);
        const RwClump clump = RwClumpEnd();
        RwModelEnd();
        koObjectData r = record(type, 100 + extId);
        r.extId = extId;
        r.capacity = capacity;
        r.digitalInput = rows;
        AttachObjectRecord(clump, r);
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, x, 0, z, rwREPLACE);
        RwTransformClump(clump, m, rwREPLACE);
        RwAddClumpToScene(context.scene, clump);
        return clump;
    }
    int run(const std::string& line) {
        SetCurrentContext(&context);
        return ProcessCimCommand(context, line);
    }
    // The LINEMSG texts since the last call.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (std::size_t i = seen; i < objectsHost.replies.size(); ++i) {
            const std::string& r = objectsHost.replies[i];
            out.push_back(r.rfind("LINEMSG ", 0) == 0 ? r.substr(8) : r);
        }
        seen = objectsHost.replies.size();
        return out;
    }
    RwClump object(int extId) { return FindLineObject(context, extId); }
    std::size_t seen = 0;
};

}  // namespace ko3d::test
