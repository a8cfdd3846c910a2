#include "control/emulation/core/emul_pictures.h"

#include <map>

namespace emul {
namespace {

PictureFace labelled(const char* text, bool dimmed = false) { return {PictureShape::Label, text, dimmed}; }
PictureFace arrowed(PictureShape shape) { return {shape, {}, false}; }

const std::map<int, PictureFace>& picture_faces() {
    static const std::map<int, PictureFace> table = {
        // The 3D tool bar's icons.
        {865, labelled("CAM")},
        {866, labelled("FOL")},
        {867, labelled("DRG")},
        {868, labelled("CRN")},
        {870, labelled("PNT")},
        {872, labelled("RST")},
        {874, labelled("SHW")},
        {875, labelled("HID")},
        // The lathe's: its corner button sends the tool to the stock's origin.
        {869, labelled("ORG")},
        {871, labelled("PNT")},
        {873, labelled("RST")},
        {876, labelled("SHW")},
        {877, labelled("HID")},
        // The verify tool bar; 695..698 are the disabled faces.
        {681, labelled("SOL")},
        {682, labelled("CL")},
        {683, labelled("<<")},
        {684, labelled(">>")},
        {685, labelled("Z-")},
        {686, labelled("Z+")},
        {687, labelled("CW")},
        {688, labelled("CCW")},
        {689, labelled("TD")},
        {690, labelled("TU")},
        {691, labelled("RDR")},
        {692, labelled("STP")},
        {693, labelled("RST")},
        {694, labelled("SET")},
        {695, labelled("Z-", true)},
        {696, labelled("Z+", true)},
        {697, labelled("<<", true)},
        {698, labelled(">>", true)},
        // The GRAPH screen's plane pictures, 652 + axis (scheme 0) and 413 + axis (1).
        {652, labelled("XY")},
        {653, labelled("XZ")},
        {654, labelled("YZ")},
        {655, labelled("XYZ")},
        {413, labelled("XY")},
        {414, labelled("XZ")},
        {415, labelled("YZ")},
        {416, labelled("XYZ")},
        // The GRAPH screen's scale row in both schemes.
        {656, labelled("|<")},
        {657, labelled("SCALE")},
        {658, labelled(">|")},
        {406, labelled("|<")},
        {407, labelled("SCALE")},
        {408, labelled(">|")},
        // Its four pan keys, scheme 0 (671..668) and 1 (412..409).
        {671, arrowed(PictureShape::ArrowLeft)},
        {670, arrowed(PictureShape::ArrowRight)},
        {669, arrowed(PictureShape::ArrowUp)},
        {668, arrowed(PictureShape::ArrowDown)},
        {412, arrowed(PictureShape::ArrowLeft)},
        {411, arrowed(PictureShape::ArrowRight)},
        {410, arrowed(PictureShape::ArrowUp)},
        {409, arrowed(PictureShape::ArrowDown)},
    };
    return table;
}

}  // namespace

PictureFace picture_face(int id) {
    const auto it = picture_faces().find(id);
    if (it != picture_faces().end()) return it->second;
    return {};
}

}  // namespace emul
