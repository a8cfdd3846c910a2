/*
 * Keeps the changing parts of a milling machine up to date in the 3D scene: stock, spacer, clamps
 * and tools. SerializeSettings loads the sizes from which BuildStock makes or restores the stock.
 * LoadToolModel fills an entry of tools_, SetStationTool hangs its model on a holder, and
 * RefreshTool then copies the current tool's entry into the koObjectData record of the machine
 * clump, so it has to run last. Scene changes go through the sink's RunOnUiThread, while text
 * commands go through SendCommand. The machine subclasses supply the table data and fixtures, and
 * create_virtual_machine picks one of them.
 */
#include "control/verify/machine3d/virtual_mill.h"

#include <cmath>
#include <cstring>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"
#include "control/verify/machine3d/scene_tags.h"
#include "control/verify/verify_settings.h"

namespace machine3d {

namespace {

constexpr double kToolPi = 3.141592;
constexpr int kHandleTag = 20;  // the spindle handle

}  // namespace

// The cuttable stock: a grid over the top face, four bottom corners and the
// walls joining the grid's border to them, in the stock's own frame (origin
// at the centre of its base).
RwClump build_grid_stock(float l, float h, float w, const StockGrid& g, const float rgb[3]) {
    RwClumpBegin();
    RwSetColor(rgb[0], rgb[1], rgb[2]);
    RwSetSurface(0.6f, 0.2f, 0.1f);
    // Vertices count from 1 and run along x first, row by row in z. With nx = 4 a row has 5
    // vertices, so top(2, 1) is 1 + 5 + 2 = 8. BuildStock relies on this order when it restores a
    // cut stock.
    auto top = [&](int i, int k) { return 1 + k * (g.nx + 1) + i; };
    for (int k = 0; k <= g.nz; ++k)
        for (int i = 0; i <= g.nx; ++i) RwVertex(-l / 2 + l * i / g.nx, h, -w / 2 + w * k / g.nz);
    // The bottom lies a tenth of a millimetre above the plane the stock stands on, so that the two
    // faces do not coincide.
    const float base = 0.0001f;
    const int b0 = RwVertex(-l / 2, base, -w / 2), b1 = RwVertex(l / 2, base, -w / 2);
    const int b2 = RwVertex(l / 2, base, w / 2), b3 = RwVertex(-l / 2, base, w / 2);
    // The corners run anticlockwise seen from above, which turns the face upwards. The base quad
    // runs the other way round when seen from above, so it faces down.
    for (int k = 0; k < g.nz; ++k)
        for (int i = 0; i < g.nx; ++i) RwQuad(top(i, k + 1), top(i + 1, k + 1), top(i + 1, k), top(i, k));
    std::vector<int> wall;
    // Each wall is one polygon: a border row of the grid, then two base corners. With nx = 4 the
    // first wall has 5 + 2 = 7 corners. The walls share the grid's own vertices, so a cut that
    // lowers a border vertex lowers the wall's edge with it.
    auto close_wall = [&](int lastBase, int firstBase) {
        wall.push_back(lastBase);
        wall.push_back(firstBase);
        RwPolygonOf(static_cast<int>(wall.size()), wall.data());
        wall.clear();
    };
    for (int i = 0; i <= g.nx; ++i) wall.push_back(top(i, 0));
    close_wall(b1, b0);
    for (int k = 0; k <= g.nz; ++k) wall.push_back(top(g.nx, k));
    close_wall(b2, b1);
    // The last two borders are walked backwards so that the walls go round the stock in one
    // direction and all face outwards.
    for (int i = g.nx; i >= 0; --i) wall.push_back(top(i, g.nz));
    close_wall(b3, b2);
    for (int k = g.nz; k >= 0; --k) wall.push_back(top(0, k));
    close_wall(b0, b3);
    RwQuad(b0, b1, b2, b3);
    RwSetTag(tags::kStock);
    return RwClumpEnd();
}

// The plain stock, for when nothing is cut. RwBlock is centred on the origin, so the shift by h /
// 2 puts the base at y = 0, the same frame as the grid stock.
RwClump build_stock_block(float l, float h, float w, const float rgb[3], int tag) {
    RwClumpBegin();
    RwSetColor(rgb[0], rgb[1], rgb[2]);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwTranslateCTM(0, h / 2, 0);
    RwBlock(l, h, w);
    RwSetTag(tag);
    return RwClumpEnd();
}

// The table's clampPlaces fixes the size of clamps here, and the loops and the numbered keys in
// SerializeSettings follow that size.
CVirtualMill::CVirtualMill(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink, ModelTable table)
    : CVirtualMachine(ctx, std::move(config), sink), table_(table) {
    clamps.resize(static_cast<std::size_t>(table.clampPlaces));
}

// Null while no machine clump is loaded, so callers test the result before writing to the record.
ko3d::koObjectData* CVirtualMill::MachineRecord() const {
    return machineClump_ ? static_cast<ko3d::koObjectData*>(RwGetClumpData(machineClump_)) : nullptr;
}

// The sizes and handles are cleared before the base call, because BuildStock would otherwise
// destroy or reuse clumps that went with the old scene. Tools are loaded only after the base has
// succeeded, since their holders belong to the new scene.
bool CVirtualMill::Initialize() {
    lastLength_ = lastHeight_ = lastWidth_ = lastCell_ = 0;
    stock_ = spacer_ = 0;  // the scene's reload destroyed them
    if (!CVirtualMachine::Initialize()) return false;
    ResetToolTable();
    if (const int tag = SolidPartTag())
        sink_.RunOnUiThread([this, tag] {
            const RwClump part = machineClump_ ? RwFindTaggedClump(machineClump_, tag) : 0;
            for (int i = 0; part && i < RwGetClumpNumPolygons(part); ++i)
                RwSetPolygonMode(RwGetClumpPolygon(part, i), 0);
        });
    SendCommand("RENDER");
    return true;
}

// Must run on the user-interface thread, as Render arranges. Without a table clump in the scene
// the stock hangs directly on the machine.
void CVirtualMill::BuildStock() {
    if (!machineClump_) return;
    const RwClump table = RwFindTaggedClump(machineClump_, tags::kTable);
    const RwClump parent = table ? table : machineClump_;
    const FixtureSpec fixture = Fixture();
    // stockSize holds length, width and height in inches, in that order, while the build functions
    // take length, height and width in metres.
    const float l = inch_to_metre(stockSize[0]), w = inch_to_metre(stockSize[1]), h = inch_to_metre(stockSize[2]);
    const float cell = inch_to_metre(stockPolygon);
    const bool cuttable = verify3D == 1 && axes_ < 4;
    const StockGrid grid = stock_grid(stockSize[0], stockSize[1], stockPolygon);
    // Exact comparison of floats works here because the last values came from the same conversion.
    // A block that is not cuttable never matches and is rebuilt on each call.
    const bool sameGrid = cuttable && stock_ && l == lastLength_ && h == lastHeight_ && w == lastWidth_ &&
                          cell == lastCell_ && RwGetClumpNumVertices(stock_) == grid.VertexCount();
    if (sameGrid) {
        // Only the cut vertices go back to the top face.
        int n = 1;
        // Visits the vertices in the order build_grid_stock made them: n = 1 is the first corner,
        // and with nx = 4 the second row starts at n = 6. The four base corners follow the grid
        // and are left alone.
        for (int k = 0; k <= grid.nz; ++k)
            for (int i = 0; i <= grid.nx; ++i, ++n) {
                const RwV3d v{-l / 2 + l * i / grid.nx, h, -w / 2 + w * k / grid.nz};
                RwSetClumpVertex(stock_, n, &v);
            }
    } else {
        // The old clumps must go before their handles are overwritten, or they would stay in the
        // scene beside the new ones.
        if (stock_) RwDestroyClump(stock_);
        if (spacer_) RwDestroyClump(spacer_);
        const StockParts parts = MakeStock(fixture, stockColor, cuttable);
        stock_ = parts.stock;
        spacer_ = parts.spacer;
        for (RwClump c : {spacer_, stock_})
            if (c) RwAddChildToClump(parent, c);
        // Placing comes after both parts have been attached to their parent.
        parts.Place();
        lastLength_ = l, lastHeight_ = h, lastWidth_ = w, lastCell_ = cell;
    }
    // The vertex count also serves as the sign that the stock can be cut: at 0 the record gets no
    // linkedClump either.
    stockVertices_ = cuttable && stock_ ? RwGetClumpNumVertices(stock_) : 0;
    if (ko3d::koObjectData* record = MachineRecord()) {
        record->approachVertex = stockVertices_;
        record->linkedClump = stockVertices_ ? stock_ : 0;
    }
}

void CVirtualMill::Render() {
    sink_.RunOnUiThread([this] { BuildStock(); });
    SendCommand("RENDER");
}

// Returns a model that is not yet attached to anything; the caller hangs it on a holder. The entry
// is reset first, so a tool number beyond the library leaves an empty entry instead of the
// previous tool's data. A type outside 1 to 5 keeps its shape number but has no model.
RwClump CVirtualMill::LoadToolModel(int tool) {
    if (tool < 0 || tool >= kToolEntries) return 0;
    ToolEntry& entry = tools_[static_cast<std::size_t>(tool)];
    entry = ToolEntry{};
    const std::shared_ptr<CToolLibrary> library = app_tool_library();
    if (!library || tool >= library->ToolCount()) return 0;
    const CTool t = library->GetTool(tool);
    entry.shape = t.Type;
    static const char* const kModels[] = {nullptr, "ENDMILL.RWX", "BALLMILL.RWX", "BULLMILL.RWX", "DRILLMILL.RWX"};
    const double length = t.Height;
    if (t.Type >= 1 && t.Type <= 4) {
        entry.clump = RwReadShape(kModels[t.Type]);
        entry.scale = 4 * t.Diam;
        if (t.Type == 3) entry.radius = t.Extra1 * 0.0254;
        if (entry.clump) {
            // The length is held at 0.01 or more, because a zero scale would flatten the model and
            // make the matrix singular.
            RwMatrix m = RwScratchMatrix();
            RwScaleMatrix(m, static_cast<float>(entry.scale), static_cast<float>(std::max(length, 0.01)),
                          static_cast<float>(entry.scale), rwREPLACE);
            RwTransformClumpJoint(entry.clump, m, rwREPLACE);
        }
    } else if (t.Type == 5) {
        // The record keeps the tip as Diam and the outer diameter as Extra2.
        const double tip = t.Diam * 0.0254 / 2, radius = t.Extra2 * 0.0254 / 2;
        // Extra1 is measured from the horizontal and half from the tool's axis. With Extra1 = 60,
        // half is 30 degrees. A tip of 0.1 and an outer diameter of 0.5 inch then give (0.00635 -
        // 0.00127) / 0.577, a cone about 0.0088 m high.
        const double half = (90 - t.Extra1) * kToolPi / 180;
        // The flank rises (r - tip) / tan(half) at radius r, as the cutting
        // and the tool drawing take it; a flat or inverted taper has none.
        const double coneHeight = std::tan(half) > 0 ? std::max((radius - tip) / std::tan(half), 0.0) : 0;
        RwModelBegin();
        RwClumpBegin();
        RwSetColor(0.7f, 0.7f, 0.5f);
        RwSetSurface(0.6f, 0.3f, 0.2f);
        RwCylinder(static_cast<float>(coneHeight), static_cast<float>(tip), static_cast<float>(radius), 16);
        // Moves the origin to the top of the cone so that the shank stands on it. A tool shorter
        // than its cone gets a shank of height 0, not a negative one.
        RwTranslateCTM(0, static_cast<float>(coneHeight), 0);
        RwCylinder(static_cast<float>(std::max(length * 0.0254 - coneHeight, 0.0)), static_cast<float>(radius),
                   static_cast<float>(radius), 16);
        entry.clump = RwClumpEnd();
        RwModelEnd();
        entry.scale = 1;
        entry.radius = tip;
        entry.angle = half;
    }
    return entry.clump;
}

// Publishes the current tool in the machine's record. The handle goes into digitalInput, the shape
// number into productionLine[0], and scale, radius and angle into scale[0] to scale[2]. It must be
// called again after a tool change, a reload of the model or a move of the holder, since the
// record holds copies.
int CVirtualMill::RefreshTool() {
    sink_.RunOnUiThread([this] {
        ko3d::koObjectData* record = MachineRecord();
        if (!record || !ctx_) return;
        const int tool = ctx_->currentTool.load();
        if (tool < 0 || tool >= kToolEntries) return;
        const ToolEntry& entry = tools_[static_cast<std::size_t>(tool)];
        // Only a tool in the spindle cuts and is probed: one waiting in its
        // station would be tested where the station stands.
        record->digitalInput = static_cast<std::int32_t>(InSpindle(entry.clump) ? entry.clump : 0);
        record->productionLine[0] = entry.shape;
        record->scale[0] = static_cast<float>(entry.scale);
        record->scale[1] = static_cast<float>(entry.radius);
        record->scale[2] = static_cast<float>(entry.angle);
    });
    return 1;
}

// Tool 0 just empties the station. The lambda borrows station and tool by reference, so it has to
// finish before this method returns.
int CVirtualMill::SetStationTool(int station, int tool) {
    sink_.RunOnUiThread([&] {
        const RwClump holder = StationHolder(station);
        if (!holder) return;
        // Goes from the last child to the first, because destroying one shifts the indices of
        // those after it.
        for (int i = RwGetClumpNumChildren(holder) - 1; i >= 0; --i) RwDestroyClump(RwGetClumpChild(holder, i));
        if (tool != 0)
            if (const RwClump model = LoadToolModel(tool)) RwAddChildToClump(holder, model);
    });
    return 1;
}

void CVirtualMill::ResetToolTable() {
    CVirtualMachine::ResetToolTable();
    CATC* changer = ctx_ ? ctl_tool_changer(ctx_) : nullptr;
    if (changerPresent_ && changer) {
        for (int station = 0; station < changer->stationCount; ++station)
            SetStationTool(station, changer->GetStationTool(station));
    } else if (ctx_) {
        // Without a changer station 0 is the spindle: its tool is the one
        // the cutting and the collision probes read.
        SetStationTool(0, ctx_->currentTool.load());
    }
    // Comes last because it copies the entries that SetStationTool has just filled through
    // LoadToolModel.
    RefreshTool();
}

int CVirtualMill::UpdateAtcStation() {
    SendCommand("SETRENDER 1 0");
    CATC* changer = ctx_ ? ctl_tool_changer(ctx_) : nullptr;
    const int station = changer ? changer->GetCurrentStation() : -1;
    // Without a changer the station is -1. RefreshTool has to follow the move, since whether a
    // tool counts as being in the spindle depends on where its holder is.
    if (station != spindleStation_) {
        sink_.RunOnUiThread([this, station] { MoveHolderToSpindle(station); });
        RefreshTool();
    }
    SendCommand("SETRENDER 1 1");
    return 1;
}

void CVirtualMill::OnImpact(const std::string& word, const std::array<std::int32_t, 15>& values) {
    if (word == kImpactSetJoint) sink_.ShowMessage("An Impact has occured!");
    if (word == kImpact) sink_.ShowMessage("The Vise must be closed!");
    // Works on a copy because joint 0 has to change sign before it is taken as an axis value: 250
    // becomes -250. The axes are set for any impact word, even one without a message.
    std::array<std::int32_t, 15> v = values;
    v[0] = -v[0];
    SetAxesFromJoints(v);
}

// Returns 0 for a click handled here. Outside simulation the tag comes back unchanged and no input
// is touched.
int CVirtualMill::PartClicked(int tag, int objectId) {
    if (!Simulation()) return tag;
    if (tag == kHandleTag) {
        int position = spindleHandle;
        if (spindleHandleDialog && spindleHandleDialog(position)) {
            spindleHandle = position;
            UpdateSpindleHandle();
        }
    } else if (tag == 22) {
        // Input 0 is one of the two that the base class's AbortsRun accepts; the guard's input 1
        // is the other.
        ToggleInput(0);
    } else if (IsGuardTag(tag)) {
        // A machine whose door the control opens and closes itself leaves
        // the guard alone.
        if (!ctx_->validOutputs.Test(101)) ToggleInput(1);
    } else {
        return CVirtualMachine::PartClicked(tag, objectId);
    }
    return 0;
}

void CVirtualMill::SerializeSettings(bool save) {
    const platform::ProfileFile& cfg = Cfg();
    verify::VerifySettings stock;
    if (save) {
        // Loading first fills the whole record, so that the save further down changes the stock
        // and spacer sizes and writes the other values back as they were.
        if (!config_.profile.empty()) stock.Load(config_.profile, axes_);
        cfg.WriteDouble("Vise", "ViseX", viseX);
        cfg.WriteDouble("Vise", "ViseY", viseY);
        cfg.WriteDouble("Vise", "ViseZ", viseZ);
        cfg.WriteDouble("Vise", "ViseAngle", viseAngle);
        cfg.WriteInt("Vise", "ViseOutput", viseOutput);
        cfg.WriteInt("Vise", "ViseNC", viseNC);
        cfg.WriteDouble("Stock", "StockPolygon", stockPolygon);
        cfg.WriteInt("Stock", "StockColor", stockColor);
        cfg.WriteInt("Stock", "StockMaterial", stockMaterial);
        // A null key drops the whole section. Only places in use are written afterwards, so
        // without this a removed clamp would come back at the next load.
        cfg.WriteString("StepClamps", nullptr, nullptr);
        for (std::size_t i = 0; i < clamps.size(); ++i) {
            const ClampPlace& c = clamps[i];
            if (!c.inUse) continue;
            const std::string p = "Clamp" + std::to_string(i + 1);
            cfg.WriteInt("StepClamps", (p + "InUse").c_str(), c.inUse);
            cfg.WriteDouble("StepClamps", (p + "Angle").c_str(), c.angle);
            cfg.WriteInt("StepClamps", (p + "IsClosed").c_str(), c.closed);
            cfg.WriteInt("StepClamps", (p + "Clamp").c_str(), c.clamp);
            cfg.WriteInt("StepClamps", (p + "Block").c_str(), c.block);
            cfg.WriteDouble("StepClamps", (p + "Shift").c_str(), c.shift);
        }
        if (!config_.profile.empty()) {
            stock.stockSize = stockSize;
            stock.spacerSize = spacerSize;
            stock.Save(config_.profile, axes_);
        }
        CVirtualMachine::SerializeSettings(true);
        return;
    }
    CVirtualMachine::SerializeSettings(false);
    // Only now is the axis count known that picks the block or the cylinder stock.
    if (!config_.profile.empty()) stock.Load(config_.profile, axes_);
    viseX = cfg.GetDouble("Vise", "ViseX", 0);
    viseY = cfg.GetDouble("Vise", "ViseY", 0);
    viseZ = cfg.GetDouble("Vise", "ViseZ", 0);
    viseAngle = cfg.GetDouble("Vise", "ViseAngle", 0);
    viseOutput = cfg.GetInt("Vise", "ViseOutput", 0);
    viseNC = cfg.GetInt("Vise", "ViseNC", 0);
    stockPolygon = cfg.GetDouble("Stock", "StockPolygon", 0.02);
    stockColor = cfg.GetInt("Stock", "StockColor", 255);
    stockMaterial = cfg.GetInt("Stock", "StockMaterial", 4);
    stockSize = stock.stockSize;
    spacerSize = stock.spacerSize;
    for (std::size_t i = 0; i < clamps.size(); ++i) {
        ClampPlace& c = clamps[i];
        const std::string p = "Clamp" + std::to_string(i + 1);
        c.inUse = cfg.GetInt("StepClamps", (p + "InUse").c_str(), 0);
        c.angle = cfg.GetDouble("StepClamps", (p + "Angle").c_str(), 0);
        c.clamp = cfg.GetInt("StepClamps", (p + "Clamp").c_str(), 0);
        c.block = cfg.GetInt("StepClamps", (p + "Block").c_str(), 0);
        c.shift = cfg.GetDouble("StepClamps", (p + "Shift").c_str(), 0);
        // Places lie one inch apart, 15 to a row, and i / 15 is a whole-number division. For i =
        // 17, stored as Clamp18, x is -7.5 + 2 = -5.5 and z is 1.5 - 1 = 0.5.
        c.x = -7.5 + static_cast<double>(i % 15);
        c.y = table_.thickness / 2;
        c.z = 1.5 - static_cast<double>(i / 15);
    }
    const std::string& atc = config_.atcType;
    // Depends on changerPresent_ being set before the settings are loaded; without a changer the
    // configured type is ignored.
    if (!changerPresent_ || atc == "PowerDrawbarSC") {
        changerKind = 0;
    } else if (atc == "12Tool-SC" || atc == "12Tool-PV") {
        changerKind = 2;
    } else {
        changerKind = 1;
    }
    // Overrides whatever was loaded, in line with BuildStock, which makes a cuttable grid only
    // below four axes.
    if (axes_ >= 4) verify3D = 0;
}

CVirtualPellion::CVirtualPellion(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink)
    : CVirtualMill(ctx, std::move(config), sink, {17.0, 0.75, 5.0, 60}) {}

// Half the thickness, turned from inches to metres, is the same height the clamp places get as
// c.y.
RwClump CVirtualPellion::MakeFixture(const FixtureSpec& spec) {
    return build_model_fixture(spec, inch_to_metre(table_.thickness / 2));
}

RwClump CVirtualVDR::MakeFixture(const FixtureSpec& spec) {
    return build_model_fixture(spec, inch_to_metre(table_.thickness / 2));
}

RwClump CVirtualOrvalo::MakeFixture(const FixtureSpec& spec) {
    return build_model_fixture(spec, inch_to_metre(table_.thickness / 2));
}

CVirtualVDR::CVirtualVDR(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink)
    : CVirtualMill(ctx, std::move(config), sink, {19.5, 1.67, 6.25, 108}) {}

CVirtualOrvalo::CVirtualOrvalo(ControlContext* ctx, Machine3DConfig config, Machine3DSink& sink)
    : CVirtualMill(ctx, std::move(config), sink, {15.748, 1.484, 5.708, 60}) {}

// The order of the list is the order in which SendIoLine receives the outputs, so output 101 goes
// fifth. The count must match the array's length.
void CVirtualOrvalo::SendOutputs(const BitSet512& outputs) {
    static constexpr int kOutputs[10] = {0, 8, 1, 3, 101, 2, 10, 11, 12, 13};
    SendIoLine("OUTPUT_DIGITAL 1 ", outputs, kOutputs, 10);
}

// Replaces the base method without calling it, and writes to the scene's profile instead of
// 3D.CFG.
void CVirtualOrvalo::SaveIoMap() {
    const platform::ProfileFile& scene = Scene();
    scene.WriteInt("Axes1", "NumAxes", axes_);
    scene.WriteInt("Axes1", "ViseType", viseType);
    scene.WriteInt("Axes1", "ChuckType", chuckType);
}

// Inputs 131 and 132 form an opposite pair, and this gives them their starting state: 131 on, 132
// off. It comes after the base call so that clearing cannot undo it, and outside simulation the
// real signals are left alone.
void CVirtualOrvalo::ClearIoImages() {
    CVirtualMachine::ClearIoImages();
    if (!Simulation()) return;
    ctx_->outputs.Set(101, true);
    ctx_->inputs.Set(131, true);
    ctx_->inputs.Set(132, false);
}

// Flips 132 along with 131 to keep the pair opposite: from 131 on and 132 off to 131 off and 132
// on. Toggling 132 by itself does not touch 131.
void CVirtualOrvalo::ToggleInput(int n) {
    CVirtualMachine::ToggleInput(n);
    if (n == 131 && ctx_ && ctx_->validInputs.Test(131)) ctx_->inputs.Set(132, !ctx_->inputs.Test(132));
}

// Gives null for an index without a mill model, so the caller must test the result. The caller
// owns the machine and still has to call Initialize before there is a scene to work on.
std::unique_ptr<CVirtualMill> create_virtual_machine(int modelIndex, ControlContext* ctx, Machine3DConfig config,
                                                     Machine3DSink& sink) {
    switch (modelIndex) {
    case 0:
    case 9: return std::make_unique<CVirtualVDR>(ctx, std::move(config), sink);
    case 5: return std::make_unique<CVirtualPellion>(ctx, std::move(config), sink);
    case 8: return std::make_unique<CVirtualOrvalo>(ctx, std::move(config), sink);
    default: return nullptr;
    }
}

}  // namespace machine3d
