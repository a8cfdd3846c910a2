#pragma once
// The models of the robot cell's devices with the parts, polygons and
// vertices their builders and the welding and machine actions look for.

#include <vector>

#include "sim3d/render/rwl.h"

namespace ko3d::resources {

RwClump WeldStationModel();   // WELDST: path plate 1, covers 11 and 32..35
RwClump WeldingMachineModel();  // WELDMACH: dials 3 and 9, torch 6, connector 10, panel 11
RwClump GunStandModel();      // GUNSTAND: connector 10
RwClump GunModel();           // GUN: tip 4, body 7, connector 11
RwClump WeldJigAModel();      // WELDJIGA: clamps 2, 4, slots 11, 12, markers 101, 102
RwClump BxfMillModel();       // slide 3, quill 1, table 8, panel 9, doors 15 and 5, jaws 6 and 7
RwClump BxfLatheModel();      // carriage 3, cross slide 4, spindle 7, panel 9, door 12, jaws 13, 11, 8, 10
RwClump EngraverModel();       // LENGRV: head 4, plate 11 with its picture polygon tagged 1
RwClump GlueStationModel();    // GLUE: the glue gun 8 standing in its holder
// A process-control panel with small block parts: each entry a part tagged
// `tag` inside the part `in` (0: on the panel itself), in the order given.
struct PanelPart {
    int in, tag;
};
RwClump ProcessPanelModel(const std::vector<PanelPart>& parts);
RwClump FlamesModel();
RwClump StandModel();

}  // namespace ko3d::resources
