/*
 * Fits a vise, stock and a tool to a machine in the running scene and saves the stock as a shape
 * file, driven by text lines. RunMachineLine reads a line's first word and passes its numbers to a
 * HostMachine method. Find has to succeed first: the fitting methods hang their parts on tagged
 * clumps of the machine it selects, and refuse without one. FitStock and FitTool also write to the
 * machine's live record, so that the engine's data refers to the new parts.
 */
#include "sim3d/tools/host_machine.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "sim3d/engine/object_data.h"

namespace ko3d::host {
namespace {

constexpr int kTableTag = 2, kSpindleTag = 100, kViseTag = 200, kStockTag = 400;
constexpr float kHolderOffset = 0.045f;  // the tool holder hangs this far below the spindle's origin
constexpr float kBaseLift = 0.0001f;     // the stock's bottom corners stand off its base
constexpr int kMostCells = 512;

// Returns the record attached to the clump itself, not the copy Find receives, so writes through
// it reach the scene's own data.
koObjectData* record_of(RwClump machine) {
    return machine ? static_cast<koObjectData*>(RwGetClumpData(machine)) : nullptr;
}

void place(RwClump clump, RwV3d at) {
    const RwMatrix m = RwScratchMatrix();
    // Replacing the joint matrix makes the position absolute within the parent, whatever transform
    // the clump had before.
    RwTranslateMatrix(m, at.x, at.y, at.z, rwREPLACE);
    RwTransformClumpJoint(clump, m, rwREPLACE);
}

// A part a fitting step replaces goes first; the new one takes its tag.
void remove_tagged(RwClump in, int tag) {
    if (const RwClump old = RwFindTaggedClump(in, tag)) RwDestroyClump(old);
}

// An unknown type gives null, which FitVise checks before it removes the vise already there.
const char* vise_model(int viseType) {
    switch (viseType) {
    case 1: return "ManualVise.rwx";
    case 2: return "PneuVise.rwx";
    case 3: return "PneuViseSingle.rwx";
    default: return nullptr;
    }
}

const char* tool_model(int shape) {
    switch (shape) {
    case 1: return "ENDMILL.RWX";
    case 2: return "BALLMILL.RWX";
    case 3: return "BULLMILL.RWX";
    case 4: return "DRILLMILL.RWX";
    default: return nullptr;
    }
}

// Rounds to whole cells, so the real cell size can differ a little from the one asked for: 0.1 /
// 0.03 gives 3 cells of 0.0333. There is at least one cell, and the upper bound keeps a tiny cell
// size from making a huge grid.
int cells_along(float size, float cell) {
    return std::clamp(static_cast<int>(std::lround(size / cell)), 1, kMostCells);
}

// The grid over the top face, (nx + 1) x (nz + 1) vertices with the quads
// facing up, then the four bottom corners, the side walls and the bottom.
RwClump grid_stock(float length, float height, float width, float cell) {
    const int nx = cells_along(length, cell), nz = cells_along(width, cell);
    const int row = nz + 1;
    RwClumpBegin();
    // The tag lets remove_tagged find this stock when the next one is fitted.
    RwSetTag(kStockTag);
    RwSetColor(1, 0, 0);
    RwSetSurface(0.6f, 0.2f, 0.1f);
    for (int i = 0; i <= nx; ++i) {
        for (int k = 0; k <= nz; ++k)
            RwVertex(-length / 2 + length * static_cast<float>(i) / static_cast<float>(nx), height,
                     -width / 2 + width * static_cast<float>(k) / static_cast<float>(nz));
    }
    // Vertex numbers start at 1 and run along z first. With nz = 3 a row has 4 vertices, so top(2,
    // 1) is 1 + 8 + 1 = 10.
    const auto top = [row](int i, int k) { return 1 + i * row + k; };
    for (int i = 0; i < nx; ++i) {
        // Going along +z before +x winds each quad counterclockwise seen from above, which is what
        // makes it face up.
        for (int k = 0; k < nz; ++k) RwQuad(top(i, k), top(i, k + 1), top(i + 1, k + 1), top(i + 1, k));
    }
    // Corners: 0 (-x, -z), 1 (-x, +z), 2 (+x, +z), 3 (+x, -z).
    const int c0 = RwVertex(-length / 2, kBaseLift, -width / 2), c1 = RwVertex(-length / 2, kBaseLift, width / 2),
              c2 = RwVertex(length / 2, kBaseLift, width / 2), c3 = RwVertex(length / 2, kBaseLift, -width / 2);
    // Each wall: its border vertices along the top, then its two corners, facing out.
    const auto wall = [](std::vector<int> numbers, int a, int b) {
        // The list is a copy, so the caller's vector is unchanged. The walls use the grid's own
        // border vertices, so a wall's upper edge follows when one of those is moved.
        numbers.push_back(a);
        numbers.push_back(b);
        RwPolygonOf(static_cast<int>(numbers.size()), numbers.data());
    };
    std::vector<int> side;
    // Runs from +z to -z so that the last top vertex lies above c0. Counting the other way would
    // cross the outline and turn the wall inwards.
    for (int k = nz; k >= 0; --k) side.push_back(top(0, k));
    wall(side, c0, c1);  // -x
    side.clear();
    for (int k = 0; k <= nz; ++k) side.push_back(top(nx, k));
    wall(side, c2, c3);  // +x
    side.clear();
    for (int i = 0; i <= nx; ++i) side.push_back(top(i, 0));
    wall(side, c3, c0);  // -z
    side.clear();
    for (int i = nx; i >= 0; --i) side.push_back(top(i, nz));
    wall(side, c1, c2);  // +z
    // The corners are taken in the opposite sense to the top quads, so the bottom faces down.
    RwQuad(c0, c3, c2, c1);
    return RwClumpEnd();
}

// Returns true because the line was recognised, even though it could not be carried out.
bool fail(std::string& printed, const std::string& why) {
    printed = "error: " + why;
    return true;
}

}  // namespace

bool HostMachine::Find(platform::com::IDispatch& control, const std::string& name) {
    koObjectData copy;
    platform::com::Variant result;
    const auto hr =
        platform::com::call(control, "GetObjectDataName", {name, platform::com::Variant::pointer(&copy)}, &result);
    std::int16_t found = 0;
    // The tests run in order, so the copy's clump is looked at only after the control reports a
    // find. On failure the machine selected earlier stays selected.
    if (platform::com::failed(hr) || platform::com::failed(result.to(found)) || !found || !copy.clump) return false;
    machine_ = copy.clump;
    // The handles are dropped, not destroyed: parts fitted earlier remain children in the tree
    // they were added to.
    stock_ = tool_ = 0;
    return true;
}

bool HostMachine::FitVise(int viseType, RwV3d at) {
    const RwClump table = machine_ ? RwFindTaggedClump(machine_, kTableTag) : 0;
    const char* file = vise_model(viseType);
    if (!table || !file) return false;
    remove_tagged(table, kViseTag);
    const RwClump vise = RwReadShape(file);
    if (!vise) return false;
    // The loaded model gets the tag here, so that the next FitVise can find and replace it.
    RwSetClumpTag(vise, kViseTag);
    place(vise, at);
    RwAddChildToClump(table, vise);
    return true;
}

bool HostMachine::FitStock(float length, float height, float width, float cell, RwV3d at) {
    koObjectData* record = record_of(machine_);
    const RwClump table = machine_ ? RwFindTaggedClump(machine_, kTableTag) : 0;
    // All sizes are checked before the old stock is removed, so a bad line leaves it in place. A
    // positive cell also keeps cells_along from dividing by zero.
    if (!record || !table || length <= 0 || height <= 0 || width <= 0 || cell <= 0) return false;
    remove_tagged(table, kStockTag);
    stock_ = grid_stock(length, height, width, cell);
    if (!stock_) return false;
    place(stock_, at);
    RwAddChildToClump(table, stock_);
    record->linkedClump = stock_;
    // The field takes the stock's vertex count, (nx + 1) * (nz + 1) + 4: a block of 10 by 5 cells
    // gives 66 + 4 = 70.
    record->approachVertex = RwGetClumpNumVertices(stock_);
    return true;
}

bool HostMachine::FitTool(int shape, float diameter, float length) {
    koObjectData* record = record_of(machine_);
    const RwClump spindle = machine_ ? RwFindTaggedClump(machine_, kSpindleTag) : 0;
    const char* file = tool_model(shape);
    if (!record || !spindle || !file || diameter <= 0 || length <= 0) return false;
    const RwClump tool = RwReadShape(file);
    if (!tool) return false;
    RwV3d lo, hi;
    RwGetClumpBBox(tool, &lo, &hi);
    // The box's width and height are divisors below, so a flat model is refused. The old tool is
    // destroyed only after this test, and a failed fit therefore keeps it.
    if (hi.x <= lo.x || hi.y <= lo.y) {
        RwDestroyClump(tool);
        return false;
    }
    if (tool_) RwDestroyClump(tool_);
    tool_ = tool;
    // Scaled to the diameter across and the length along the spindle, its
    // top at the holder; the motion reads the radius as the model's own
    // half width times the scale factor.
    const float across = diameter / (hi.x - lo.x), along = length / (hi.y - lo.y);
    const RwMatrix m = RwScratchMatrix();
    RwScaleMatrix(m, across, along, across, rwREPLACE);
    // Applied after the scaling, so the shift itself is not scaled. If hi.y is 0.1 and along is
    // 0.5, the scaled top is at 0.05, the shift is -0.095, and the top ends at -0.045, the
    // holder's height.
    RwTranslateMatrix(m, 0, -kHolderOffset - hi.y * along, 0, rwPOSTCONCAT);
    RwTransformClumpJoint(tool_, m, rwREPLACE);
    RwAddChildToClump(spindle, tool_);
    record->digitalInput = static_cast<std::int32_t>(tool_);
    record->productionLine[0] = shape;
    // For a model 0.02 wide and a diameter of 0.01 this is 0.5, and the half width 0.01 times 0.5
    // gives the radius 0.005.
    record->scale[0] = across;
    record->scale[1] = 0;  // corner radius
    record->scale[2] = 0;  // taper half-angle
    return true;
}

bool HostMachine::SaveWorkpiece(const std::string& file) const { return stock_ && RwWriteShape(file.c_str(), stock_); }

// The return value tells whether the line was a machine command, not whether it worked; success or
// failure is told in printed. For other words it returns false and leaves printed as it was, so
// the caller can handle the line differently.
bool RunMachineLine(platform::com::IDispatch& control, HostMachine& machine, const std::string& line,
                    std::string& printed) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "machine") {
        std::string name;
        in >> name;
        // An empty text marks the failure here, and the next line replaces it with the error.
        printed = machine.Find(control, name) ? "machine: " + name : "";
        return printed.empty() ? fail(printed, "no machine " + name) : true;
    }
    if (word == "vise") {
        int type = 0;
        RwV3d at{};
        // A missing or unreadable number fails the whole chain, and the answer then shows the
        // expected form. Nothing has been fitted at that point.
        if (!(in >> type >> at.x >> at.y >> at.z)) return fail(printed, "vise TYPE X Y Z");
        printed = machine.FitVise(type, at) ? "vise: " + std::to_string(type) : "";
        return printed.empty() ? fail(printed, "the vise cannot be fitted") : true;
    }
    if (word == "stock") {
        float length = 0, height = 0, width = 0, cell = 0;
        RwV3d at{};
        if (!(in >> length >> height >> width >> cell >> at.x >> at.y >> at.z))
            return fail(printed, "stock LENGTH HEIGHT WIDTH CELL X Y Z");
        if (!machine.FitStock(length, height, width, cell, at)) return fail(printed, "the stock cannot be fitted");
        printed = "stock: fitted";
        return true;
    }
    if (word == "tool") {
        int shape = 0;
        float diameter = 0, length = 0;
        if (!(in >> shape >> diameter >> length)) return fail(printed, "tool SHAPE DIAMETER LENGTH");
        if (!machine.FitTool(shape, diameter, length)) return fail(printed, "the tool cannot be fitted");
        printed = "tool: " + std::to_string(shape);
        return true;
    }
    if (word == "workpiece") {
        std::string file;  // the rest of the line: a path may hold spaces
        // Skipping the blanks first keeps the space after the command word out of the path.
        std::getline(in >> std::ws, file);
        if (!machine.SaveWorkpiece(file)) return fail(printed, "the workpiece cannot be saved to " + file);
        printed = "workpiece: " + file;
        return true;
    }
    return false;
}

}  // namespace ko3d::host
