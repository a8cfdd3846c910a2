#pragma once
// Plain models of the CNC machine types with the part tags their builders
// and the machine motion look for, and the spindle, end mill and tool
// changer the PELLION builder fits.

#include "sim3d/render/rwl.h"

namespace ko3d::resources {

RwClump PellionModel();
RwClump LatheModel(bool vdk);  // QXT, or the 3000VDK with its covers
// QXM, TARKROUTER, 1000VDR, SVDR, PCMILL or PCTURN by their model file names.
RwClump SimpleMillModel(const char* file);
RwClump PellionSpindle();
RwClump EndMill();
RwClump PellionAtc();

}  // namespace ko3d::resources
