#pragma once
// The host's share of a CNC machine in the 3D control, as the control
// program's 3D machine model does it: it finds the machine through the
// control's GetObjectDataName and then works on the machine's parts through
// the scene library that both load, fitting the vise, the cuttable stock and
// the tool, and writing the stock and tool into the machine's record, where
// the control's machine motion reads them. Lengths are metres.

#include <string>

#include "platform/com/dispatch.h"
#include "sim3d/render/rwl.h"

namespace ko3d::host {

class HostMachine {
public:
    // Finds the named machine object; false when the control has none.
    bool Find(platform::com::IDispatch& control, const std::string& name);
    // The vise (1 manual, 2 pneumatic, 3 single-jaw) on the table (part 2)
    // at a point of the table's frame, tagged 200, its jaws as the model
    // holds them (opening and closing them is the cell's vise action).
    bool FitVise(int viseType, RwV3d at);
    // A cuttable stock (tag 400) of length x height x width, its grid cells
    // `cell` wide, standing with its bottom centre at a point of the table's frame.
    bool FitStock(float length, float height, float width, float cell, RwV3d at);
    // The tool of a shape (1 flat, 2 ball, 3 bull nose, 4 drill) under the
    // spindle (part 100): the shape's model scaled to the diameter and length.
    bool FitTool(int shape, float diameter, float length);
    // Writes the workpiece as a model file, in its own frame.
    bool SaveWorkpiece(const std::string& file) const;

private:
    RwClump machine_ = 0;
    RwClump stock_ = 0;
    RwClump tool_ = 0;
};

// Runs a host line that is one of the machine words ("machine NAME",
// "vise TYPE X Y Z", "stock L H W CELL X Y Z", "tool SHAPE D L",
// "workpiece FILE"): true when it was one, with the text to print.
bool RunMachineLine(platform::com::IDispatch& control, HostMachine& machine, const std::string& line,
                    std::string& printed);

}  // namespace ko3d::host
