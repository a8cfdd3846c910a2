// ko3d_catalogue_grid: builds one object of every catalogue type, as a host
// creating them by CreateAtLocation would, and writes them side by side as
// one model, so that the builders can be looked at (scenetool render) and
// checked without the 3D control's windows.
//   ko3d_catalogue_grid RESOURCE_FOLDER MODE OUT.RWX [TYPE ...]
// With types named, only those are built.
// Prints one line per type: its row, name and whether it was built.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_objects_api.h"

using namespace ko3d;

namespace {

constexpr int kColumns = 16;
constexpr float kSpacing = 1.2f;

// Measures that make each procedural type show: a table top, a rack of
// two by three, a sixteen-channel panel, a 3D text.
koObjectData record_of(int row) {
    koObjectData r;
    const std::string type = ObjectTypeTable()[row].typeName;
    std::strncpy(r.type, type.c_str(), sizeof r.type - 1);
    std::snprintf(r.name, sizeof r.name, "OBJ%d", row);
    if (type == "RWXNAME") std::strcpy(r.name, "ANALOG");
    if (type == "TEXT") std::strcpy(r.name, "dio");
    if (type == "TEXT3D") std::strcpy(r.name, "KO3D");
    r.intId = row + 1;
    r.scale[0] = r.scale[1] = r.scale[2] = 0.3f;
    if (type == "TABLE" || type == "WTABLE") r.scale[0] = 1.0f, r.scale[1] = 0.6f;
    if (type == "GENTRY") r.scale[0] = 0.6f, r.scale[1] = 0.8f;
    r.capacity = type == "DIGITALIO" ? 16 : type == "NXMAS" ? 2 : 0;
    r.digitalInput = type == "NXMAS" ? 3 : 1;
    if (type == "TEXT3D") r.digitalInput = 0;
    r.slideLength = type.rfind("LSB", 0) == 0 ? 0.6f : 0;
    r.color = 0x3080e0;
    r.material = 1;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: ko3d_catalogue_grid RESOURCE_FOLDER MODE OUT.RWX [TYPE ...]\n");
        return 2;
    }
    if (RwOpen("NullDevice") != 1) return 1;
    RwSetShapePath(argv[1], 1);
    RwlSceneObjects objects;
    SimWindowContext context;
    context.scene = RwCreateScene();
    context.demoPartModel = "PART1_0";
    EngineState& state = engine();
    state.sceneObjects = &objects;
    state.resourceFolder = argv[1];
    state.mode = std::atoi(argv[2]);
    SetCurrentContext(&context);
    RwClumpBegin();
    RwVertex(0, 0, 0);
    const RwClump grid = RwClumpEnd();
    std::vector<int> rows;
    for (int i = 4; i < argc; ++i) {
        const int row = FindObjectType(argv[i]);
        if (row < 0) {
            std::fprintf(stderr, "ko3d_catalogue_grid: no type %s\n", argv[i]);
            return 2;
        }
        rows.push_back(row);
    }
    if (rows.empty())
        for (int row = 0; row < kObjectTypeCount; ++row) rows.push_back(row);
    int built = 0, place = 0;
    for (const int row : rows) {
        const float x = kSpacing * static_cast<float>(place % kColumns);
        const float z = kSpacing * static_cast<float>(place / kColumns);
        ++place;
        const koObjectData r = record_of(row);
        const int ok = SimCreateAtLocation(r, x, 0, z, 0);
        std::printf("%3d %-12s %s\n", row, r.type, ok ? "built" : "not built");
        if (!ok) continue;
        ++built;
        const RwClump clump = FindObjectByIntID(context, r.intId);
        RwRemoveClumpFromScene(clump);
        koObjectData* own = ObjectRecord(clump);
        RwSetClumpData(clump, nullptr);
        delete own;
        RwAddChildToClump(grid, clump);
    }
    const int written = RwWriteShape(argv[3], grid);
    std::printf("%d of %zu types built\n", built, rows.size());
    RwDestroyClump(grid);
    RwClose();
    return written ? 0 : 1;
}
