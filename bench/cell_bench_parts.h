#pragma once
// Pieces the 3D cell benchmarks build their scenes from: a tagged block
// (hung on a parent when given), an object record by type, name and id,
// and a window context of the cell simulation on the null device with
// the machines' services.
#include <cstring>

#include "sim3d/engine/engine_state.h"
#include "sim3d/machines/cell_commands.h"
#include "sim3d/objects/object_records.h"

namespace ko3d_bench {

inline RwClump block(RwClump parent, int tag, RwV3d at, RwV3d size) {
    RwClumpBegin();
    RwSetTag(tag);
    RwVertex(0, 0, 0);
    RwTranslateCTM(at.x, at.y, at.z);
    RwBlock(size.x, size.y, size.z);
    const RwClump c = RwClumpEnd();
    if (parent) RwAddChildToClump(parent, c);
    return c;
}

inline ko3d::koObjectData named(const char* type, const char* name, int id) {
    ko3d::koObjectData r;
    std::strcpy(r.type, type);
    std::strcpy(r.name, name);
    r.intId = id;
    return r;
}

inline void open_cell_context(ko3d::SimWindowContext& context) {
    using namespace ko3d;
    RwOpen("NullDevice");
    context.scene = RwCreateScene();
    SetCurrentContext(&context);
    engine().mode = kModeCellSimulation;
    InstallMachineServices();
}

}  // namespace ko3d_bench
