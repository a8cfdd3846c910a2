/*
 * Keeps a 3D lathe scene in step with the control: it builds the work holding, stock and tool
 * models as RenderWare clumps and moves them by tag. The general lathe class handles settings,
 * tool shapes and workpiece export, while the derived class knows the layout of one machine. Parts
 * are looked up afresh through Part(), so a tag must be set on a new clump before later steps can
 * find or replace it. Clump work is passed to the sink's RunOnUiThread, or done in helpers called
 * from there, and a RENDER command usually follows. The record attached to the machine clump
 * carries the current tool and the sliced stock, so it has to be refreshed after the tool models
 * are rebuilt.
 */
#include "control/lathe/vm/virtual_lathe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"

namespace lathe_vm {

using machine3d::inch_to_metre;

namespace {

constexpr int kShown = 2, kHidden = 1;
// Used by UpdateAtcStation when there is no changer; the turret then keeps its present angle.
constexpr int kNoStation = 4096;
// Tags of the parts that CVirtualVDK::Initialize hides when output 101 is not among the valid
// outputs.
constexpr int kNoFunction101Parts[] = {45, 46, 47, 48, 49, 50, 51, 53, 54, 60, 61};

// A zero handle is ignored, so callers can pass the result of Part() directly even when the scene
// lacks that tag.
void show(RwClump part, bool shown) {
    if (part) RwSetClumpState(part, shown ? kShown : kHidden);
}

// Replaces the whole transform of the part within its parent, so a former rotation is lost and
// repeated calls do not add up.
void place(RwClump part, float x, float y, float z) {
    if (!part) return;
    RwMatrix m = RwScratchMatrix();
    RwIdentityMatrix(m);
    RwTranslateMatrix(m, x, y, z, rwREPLACE);
    RwTransformClump(part, m, rwREPLACE);
}

// A part's own transform becomes a turn about one axis through its origin
// (its place in its parent is its joint, which stays).
void turn_to(RwClump part, float ax, float ay, float az, float degrees) {
    if (!part) return;
    RwMatrix m = RwScratchMatrix();
    RwIdentityMatrix(m);
    RwRotateMatrix(m, ax, ay, az, degrees, rwREPLACE);
    RwTransformClump(part, m, rwREPLACE);
}

// Placed at (x, y, z), then turned about z through that point.
void place_turned(RwClump part, float x, float y, float z, float zDegrees) {
    if (!part) return;
    RwMatrix m = RwScratchMatrix();
    RwIdentityMatrix(m);
    RwRotateMatrix(m, 0, 0, 1, zDegrees, rwREPLACE);
    RwTranslateMatrix(m, x, y, z, rwPOSTCONCAT);
    RwTransformClump(part, m, rwREPLACE);
}

// Red sits in the lowest byte: 0x0080FF gives red 1, green about 0.5 and blue 0.
void colour_of(int color, float rgb[3]) {
    rgb[0] = static_cast<float>(color & 0xFF) / 255.0f;
    rgb[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    rgb[2] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
}

// A closed cylinder along the frame's x axis, from 0 to `length`.
void closed_cylinder_along_x(float length, float radius) {
    // The cylinder primitive is built along y; turning the current matrix by -90 degrees about z
    // lays it along x. The turn also holds for the discs that follow, so their offsets 0 and
    // `length` are positions along x as well.
    RwRotateCTM(0, 0, 1, -90);
    RwCylinder(length, radius, radius, 32);
    RwDisc(0, -radius, 32);
    RwDisc(length, radius, 32);
}

// The clump's origin lies at the centre of one end disc, so placing the clump sets where that end
// goes.
RwClump solid_stock(float length, float radius, const float rgb[3]) {
    RwClumpBegin();
    RwSetColor(rgb[0], rgb[1], rgb[2]);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    closed_cylinder_along_x(length, radius);
    return RwClumpEnd();
}

// One slice of radius 0.05 with end discs slightly inside it; the stock
// scales it to its diameter.
RwClump stock_slice(float width, const float rgb[3], int sliceTag) {
    // BuildStock scales y and z by 10 times the diameter: for a diameter of 0.0254 m the factor is
    // 0.254, and 0.05 becomes 0.0127, the wanted radius. Changing the 0.05 here means changing
    // that factor too.
    RwClumpBegin();
    RwSetColor(rgb[0], rgb[1], rgb[2]);
    RwSetSurface(0.6f, 0.2f, 0.1f);
    RwRotateCTM(0, 0, 1, -90);
    RwCylinder(width, 0.05f, 0.05f, 32);
    RwSetSurface(0.75f, 0.2f, 0.1f);
    RwDisc(0, -0.0498f, 32);
    RwDisc(width, 0.0498f, 32);
    RwSetTag(sliceTag);
    return RwClumpEnd();
}

// The offsets ox and oz are built into the vertices, so the caller can still replace the clump's
// own transform with place() without losing them.
RwClump holder_block(float sx, float sy, float sz, float ox, float oz, int blockTag) {
    RwModelBegin();
    RwClumpBegin();
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(0.2f, 0.2f, 0.2f);
    RwTranslateCTM(ox, 0, oz);
    RwBlock(sx, sy, sz);
    RwSetTag(blockTag);
    const RwClump block = RwClumpEnd();
    RwModelEnd();
    return block;
}

// Converts both values; the pairs in the settings are kept in inches, the scene is in metres.
Pair metres(const Pair& inches) { return {inch_to_metre(inches.first), inch_to_metre(inches.second)}; }

// Both numbers must parse. A missing key, or a text such as "3" with no second number, yields the
// whole fallback rather than a half-filled pair.
Pair read_pair(const platform::ProfileFile& file, const char* section, const char* key, Pair fallback) {
    const std::string text = file.GetString(section, key, "");
    Pair p;
    if (std::sscanf(text.c_str(), "%lf,%lf", &p.first, &p.second) == 2) return p;
    return fallback;
}

// Writes the form read_pair expects. %g keeps six significant digits, so a value with more comes
// back rounded.
void write_pair(const platform::ProfileFile& file, const char* section, const char* key, const Pair& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", p.first, p.second);
    file.WriteString(section, key, text);
}

}  // namespace

// ---------------------------------------------------------------- CVirtualLathe

CVirtualLathe::CVirtualLathe(ControlContext* ctx, machine3d::Machine3DConfig config, machine3d::Machine3DSink& sink,
                             std::shared_ptr<const LatheToolShapes> shapes)
    : CVirtualMachine(ctx, std::move(config), sink), shapes_(std::move(shapes)) {}

// The record is the data pointer attached to the machine clump. It is null while no machine is
// loaded, which callers check before use.
ko3d::koObjectData* CVirtualLathe::MachineRecord() const {
    return machineClump_ ? static_cast<ko3d::koObjectData*>(RwGetClumpData(machineClump_)) : nullptr;
}

// Searches by tag on each call instead of caching handles, because the build methods destroy and
// replace clumps.
RwClump CVirtualLathe::Part(int partTag) const { return machineClump_ ? RwFindTaggedClump(machineClump_, partTag) : 0; }

// The machine's own models stand beside its scene, the shared ones on the
// model path. Looking beside first keeps every start from logging the
// machine's models as missing on the path.
RwClump CVirtualLathe::ReadModel(const char* name) const {
    const std::filesystem::path beside = std::filesystem::path(config_.sceneFile).parent_path() / name;
    // The error_code overload keeps an unreadable folder from throwing; the lookup then simply
    // falls through to the model path.
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error)) return RwReadShape(beside.string().c_str());
    return RwReadShape(name);
}

// The tail stock is placed only after the base step has succeeded, as placing it needs the
// machine's parts. tailStock is in inches.
bool CVirtualLathe::Initialize() {
    if (!CVirtualMachine::Initialize()) return false;
    PlaceTailStock(tailStock);
    return true;
}

// Copies the current tool's table entry into the machine record, where SendToolToOrigin finds the
// tool's clump. A tool number outside the table leaves the record as it was, and the return value
// is 1 in that case too.
int CVirtualLathe::RefreshTool() {
    sink_.RunOnUiThread([this] {
        ko3d::koObjectData* record = MachineRecord();
        if (!record || !ctx_) return;
        const int tool = ctx_->currentTool.load();
        if (tool < 0 || tool >= machine3d::kToolEntries) return;
        const machine3d::ToolEntry& entry = tools_[static_cast<std::size_t>(tool)];
        record->digitalInput = static_cast<std::int32_t>(entry.clump);
        record->productionLine[0] = entry.shape;
        record->scale[0] = static_cast<float>(entry.scale);
        record->scale[1] = static_cast<float>(entry.radius);
        record->scale[2] = static_cast<float>(entry.angle);
    });
    return 1;
}

// Builds the insert as a thin plate from the tool's outline and enters it in tools_. The outline
// is a flat list x0, y0, x1, y1 and so on, in inches. The caller tags the returned clump and
// attaches it to a mount; 0 means there is no shape or fewer than two points.
RwClump CVirtualLathe::LoadToolModel(int tool) {
    if (tool < 0 || tool >= machine3d::kToolEntries) return 0;
    machine3d::ToolEntry& entry = tools_[static_cast<std::size_t>(tool)];
    // Cleared before anything can fail, so a tool without a shape does not keep the values of an
    // earlier load.
    entry = machine3d::ToolEntry{};
    LatheToolShape shape;
    if (!shapes_ || !shapes_->Shape(tool, shape)) return 0;
    const int n = static_cast<int>(shape.points.size() / 2);
    if (n < 2) return 0;
    RwModelBegin();
    RwClumpBegin();
    RwSetSurface(0.6f, 0.3f, 0.2f);
    // Two rings stand in for the insert's faces until the vertices are moved
    // onto its outline below.
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            RwVertex(static_cast<float>(0.01 * std::cos(a)), 0, static_cast<float>(0.01 * std::sin(a)));
        }
    // Vertex numbers start at 1: the first ring has 1 to n, the second n + 1 to 2n. Each face is
    // added in both windings so that it is visible from either side. With n = 4 the second ring
    // gives 5, 6, 7, 8 forward and 8, 7, 6, 5 backward.
    std::vector<int> forward(static_cast<std::size_t>(n)), backward(static_cast<std::size_t>(n));
    RwSetColor(0.9f, 0.9f, 0);
    for (int ring = 0; ring < 2; ++ring) {
        for (int i = 0; i < n; ++i) {
            forward[static_cast<std::size_t>(i)] = ring * n + 1 + i;
            backward[static_cast<std::size_t>(i)] = ring * n + n - i;
        }
        RwPolygonOf(n, forward.data());
        RwPolygonOf(n, backward.data());
    }
    RwSetColor(0.8f, 0.8f, 0);
    // The outline is open: no side joins its last point back to its first.
    for (int j = 1; j < n; ++j) {
        // One side is a quad between the rings, split into two triangles and repeated in reverse
        // winding. For n = 4 and j = 1 the corners are 1, 2, 6 and 5.
        const int a = j, b = j + 1, c = n + j + 1, d = n + j;
        RwTriangle(a, b, c);
        RwTriangle(a, c, d);
        RwTriangle(c, b, a);
        RwTriangle(d, c, a);
    }
    const RwClump model = RwClumpEnd();
    RwModelEnd();
    for (int i = 0; i < n; ++i) {
        const float x = inch_to_metre(shape.points[static_cast<std::size_t>(2 * i)]);
        const float y = inch_to_metre(shape.points[static_cast<std::size_t>(2 * i + 1)]);
        // The two faces lie at z = 0.001 and -0.001, which makes the plate 2 mm thick. Point i
        // moves vertex i + 1 in front and n + i + 1 behind, matching the numbering used for the
        // faces above.
        const RwV3d front{x, y, 0.001f}, back{x, y, -0.001f};
        RwSetClumpVertex(model, i + 1, &front);
        RwSetClumpVertex(model, n + i + 1, &back);
    }
    entry.clump = model;
    entry.shape = shape.toolType;
    return model;
}

// The message depends on the word, but the axes are taken from the reported joints whatever the
// word is.
void CVirtualLathe::OnImpact(const std::string& word, const std::array<std::int32_t, 15>& values) {
    if (word == machine3d::kImpactSetJoint) sink_.ShowMessage("An Impact has occured!");
    if (word == machine3d::kImpact) sink_.ShowMessage("The Chuck must be closed!");
    SetAxesFromJoints(values);
}

// Saving and loading must use the same sections and keys. The stock's size and colour live in a
// separate profile file; with no profile named they are neither written nor read, and the members
// keep their values.
void CVirtualLathe::SerializeSettings(bool save) {
    const platform::ProfileFile& cfg = Cfg();
    if (save) {
        CVirtualMachine::SerializeSettings(true);
        cfg.WriteDouble("Stock", "StockPolygon", stockPolygon);
        cfg.WriteInt("Stock", "StockMaterial", stockMaterial);
        char key[16];
        // Stations are numbered from 0 in the array but from 1 in the file, so toolPosSt[0] is
        // stored as ToolPosSt1.
        for (int i = 0; i < 8; ++i) {
            std::snprintf(key, sizeof key, "ToolPosSt%d", i + 1);
            write_pair(cfg, "ATC", key, toolPosSt[static_cast<std::size_t>(i)]);
        }
        write_pair(cfg, "ATC", "ToolPostToolPos", toolPostToolPos);
        cfg.WriteInt("ATC", "ToolPostPos", toolPostPos);
        cfg.WriteInt("ATC", "ToolPostDirect", toolPostDirect);
        write_pair(cfg, "TailStock", "Pos", tailStock);
        if (!config_.profile.empty()) {
            const platform::ProfileFile profile(config_.profile);
            write_pair(profile, "Verify", "StockDimCyl", stockSize);
            profile.WriteInt("Verify", "StockColor", stockColor);
        }
        return;
    }
    CVirtualMachine::SerializeSettings(false);
    stockPolygon = cfg.GetDouble("Stock", "StockPolygon", 0.02);
    stockMaterial = cfg.GetInt("Stock", "StockMaterial", 3);
    char key[16];
    for (int i = 0; i < 8; ++i) {
        std::snprintf(key, sizeof key, "ToolPosSt%d", i + 1);
        toolPosSt[static_cast<std::size_t>(i)] = read_pair(cfg, "ATC", key, {0, 0});
    }
    toolPostToolPos = read_pair(cfg, "ATC", "ToolPostToolPos", {0, 0});
    toolPostPos = cfg.GetInt("ATC", "ToolPostPos", 2);
    toolPostDirect = cfg.GetInt("ATC", "ToolPostDirect", 0);
    tailStock = read_pair(cfg, "TailStock", "Pos", {0, 0});
    if (!config_.profile.empty()) {
        const platform::ProfileFile profile(config_.profile);
        stockSize = read_pair(profile, "Verify", "StockDimCyl", {2, 1});
        stockColor = profile.GetInt("Verify", "StockColor", 6345465);
    }
}

// A negative type means the present viseType, so with viseType 2 the key read is StockDimMax2. A
// missing or malformed entry gives 10 by 10 inches. Negative limits are raised to 0 only when
// converting to metres.
void CVirtualLathe::GetStockLimits(double limits[2], int type, bool toMetres) const {
    limits[0] = limits[1] = 10;
    const int kind = type < 0 ? viseType : type;
    const std::string key = "StockDimMax" + std::to_string(kind);
    const Pair p = read_pair(cfg_, "Stock", key.c_str(), {10, 10});
    limits[0] = p.first;
    limits[1] = p.second;
    if (!toMetres) return;
    for (int i = 0; i < 2; ++i) limits[i] = std::max(0.0, static_cast<double>(inch_to_metre(limits[i])));
}

bool CVirtualLathe::SaveWorkpiece(const std::string& file) {
    bool written = false;
    // `written` is captured by reference and returned right after, so this relies on RunOnUiThread
    // finishing the work before it returns.
    sink_.RunOnUiThread([&] {
        const RwClump workpiece = Part(tag::kStock);
        const RwClump parent = workpiece ? RwGetClumpParent(workpiece) : 0;
        if (!workpiece || !parent) return;
        // The former transform has to survive the calls below, so it gets a matrix of its own
        // instead of the shared scratch matrix. It must be read before the workpiece is moved.
        RwMatrix former = RwCreateMatrix();
        RwGetClumpMatrix(workpiece, former);
        RwV3d lo{}, hi{};
        RwGetClumpBBox(workpiece, &lo, &hi);
        const float h = (hi.y - lo.y) / 2 + 0.0001f;
        // A sliced stock's origin is at its end, a solid one's halfway.
        const float x = RwGetClumpNumChildren(workpiece) > 0 ? -h : -h / 2;
        // Taken out of its parent for the export, so the file holds the stock with its export
        // transform alone. Parent and former transform are put back whether or not the write
        // succeeded.
        RwRemoveChildFromClump(workpiece);
        RwMatrix standing = RwCreateMatrix();
        RwTranslateMatrix(standing, x, h, 0, rwREPLACE);
        RwTransformClump(workpiece, standing, rwREPLACE);
        written = RwWriteShape(file.c_str(), workpiece) != 0;
        RwAddChildToClump(parent, workpiece);
        RwTransformClump(workpiece, former, rwREPLACE);
        RwDestroyMatrix(standing);
        RwDestroyMatrix(former);
    });
    return written;
}

// Moves the first two axes so that the tool's lowest point meets a reference point at the
// workpiece. The geometry is measured on the UI thread, the positions are changed under the
// position lock, and the back-end is told after the lock is released.
void CVirtualLathe::SendToolToOrigin() {
    if (!ctx_ || !ctx_->axes) return;
    bool found = false;
    double dz = 0, dx = 0;
    sink_.RunOnUiThread([&] {
        const RwClump workpiece = Part(tag::kStock);
        const ko3d::koObjectData* record = MachineRecord();
        const RwClump tool = record ? static_cast<RwClump>(record->digitalInput) : 0;
        if (!workpiece || !tool) return;
        RwV3d origin{};
        RwGetClumpOrigin(workpiece, &origin);
        origin.x += 0.0151f;
        RwMatrix ltm = RwCreateMatrix();
        RwGetClumpLTM(tool, ltm);
        // Starts above any expected vertex. If no vertex lies below y = 100, as with a clump
        // without vertices, tip.y stays at 100 and nothing is moved.
        RwV3d tip{0, 100, 0};
        for (int n = 1; n <= RwGetClumpNumVertices(tool); ++n) {
            RwV3d local{}, world{};
            RwGetClumpVertex(tool, n, &local);
            RwTransformPoint(&local, ltm, &world);
            // The lowest point is sought in world space, after the mount's and turret's
            // transforms, as these decide which vertex points down.
            if (world.y < tip.y) tip = world;
        }
        RwDestroyMatrix(ltm);
        if (tip.y >= 100) return;
        found = true;
        dz = origin.x - tip.x;
        dx = (origin.y - tip.y) / 0.87;
    });
    if (!found) return;
    double positions[4] = {};
    {
        std::lock_guard<std::recursive_mutex> lock(ctl_position_lock());
        const int count = std::min<int>(ctx_->axisCount.load(), 4);
        // Axis 0 takes the difference along the scene's x, axis 1 the one along its y.
        const double moves[2] = {dz, dx};
        for (int a = 0; a < count; ++a) {
            if (a < 2) {
                // Scene metres to inches: a difference of 0.0254 m adds 1. Axes from the third on
                // are not moved, but their positions are still passed to the back-end.
                ctx_->axes[a].position += moves[a] * 1000.0 / 25.4;
                ctx_->axes[a].changed = 1;
            }
            positions[a] = ctx_->axes[a].position;
        }
    }
    // The back-end takes them too, or its next reading would undo the move.
    ctl_set_machine_positions(ctx_, positions);
    sink_.EscapeAll();
}

// ---------------------------------------------------------------- CVirtualVDK

CVirtualVDK::CVirtualVDK(ControlContext* ctx, machine3d::Machine3DConfig config, machine3d::Machine3DSink& sink,
                         std::shared_ptr<const LatheToolShapes> shapes)
    : CVirtualLathe(ctx, std::move(config), sink, std::move(shapes)) {}

bool CVirtualVDK::Initialize() {
    if (!CVirtualLathe::Initialize()) return false;
    if (!ctx_ || !ctx_->validOutputs.Test(101))
        sink_.RunOnUiThread([this] {
            for (int t : kNoFunction101Parts) show(Part(t), false);
        });
    SendCommand("RENDER");
    return true;
}

// Puts the work holding for viseType under the holder base. Type 1 uses the one already in the
// scene; types 0 and 2 load a model; any other type leaves none. Destroying the old holding takes
// its child stock with it, so BuildStock has to run afterwards.
int CVirtualVDK::BuildWorkHolding() {
    sink_.RunOnUiThread([this] {
        if (!machineClump_) return;
        RwClump holder = 0;
        if (viseType == 1) {
            holder = Part(tag::kWorkHolding);
        } else if (const RwClump own = Part(tag::kWorkHolding)) {
            RwDestroyClump(own);
        }
        // Everything is hidden first, and each case then shows what it needs. The base stays the
        // parent of the holding even where it is hidden.
        for (int t : {tag::kHolderBase, 34, 35, 36}) show(Part(t), false);
        float offset = 0;
        switch (viseType) {
        case 0:
            show(Part(tag::kHolderBase), true);
            holder = ReadModel("VdkManualChuck.rwx");
            offset = 0.06f;
            break;
        case 1:
            for (int t : {tag::kHolderBase, 34, 35, 36}) show(Part(t), true);
            break;
        case 2:
            holder = ReadModel("Vdk5cCollet.rwx");
            offset = 0.027f;
            break;
        default: return;
        }
        const RwClump base = Part(tag::kHolderBase);
        if (!holder || !base) return;
        // The tag lets BuildStock find the new holding, and lets the next call here find and
        // remove it.
        RwSetClumpTag(holder, tag::kWorkHolding);
        RwAddChildToClump(base, holder);
        place(holder, offset, 0, 0);
    });
    return 1;
}

// Replaces the stock from the present settings and sets the chuck jaws to fit. It touches clumps
// directly, so it must run on the UI thread, as Render arranges.
void CVirtualVDK::BuildStock() {
    if (!machineClump_) return;
    const float length = inch_to_metre(stockSize.first), diameter = inch_to_metre(stockSize.second);
    float rgb[3];
    colour_of(stockColor, rgb);
    // `s` is the length held inside the work holding; an offset of 0 means 0.015 m.
    const float s = stockOffset == 0 ? 0.015f : inch_to_metre(stockOffset);
    if (const RwClump old = Part(tag::kStock)) RwDestroyClump(old);
    const RwClump holder = Part(tag::kWorkHolding);
    float x0 = 0;
    if (viseType == 0 || viseType == 1) {
        // Subtracting `s` cancels the held length, so the free part begins at 0.035 from the
        // holder's origin whatever the offset is. For type 2 it begins at 0.
        x0 = 0.035f - s;
        const bool closedOnOutput3 = viseType == 1 && ctx_ && ctx_->validOutputs.Test(3) && ctx_->outputs.Test(3);
        // Jaw radius: a 1 inch stock gives 0.0127 - 0.002 = 0.0107. With type 1 and output 3 both
        // valid and on, the radius is a fixed 0.03 instead.
        const float r = closedOnOutput3 ? 0.03f : diameter / 2 - 0.002f;
        // The three jaws stand 120 degrees apart, 0.866 being the sine of 60 degrees. For r =
        // 0.0107 the other two lie at y = -0.00535 and z = -0.00927 and 0.00927.
        place(Part(tag::kJaw), 0, r, 0);
        place(Part(tag::kJaw + 1), 0, -r / 2, -0.866f * r);
        place(Part(tag::kJaw + 2), 0, -r / 2, 0.866f * r);
    } else if (viseType == 2) {
        x0 = -s;
    }
    RwModelBegin();
    RwClump stock = 0;
    int slices = 0;
    if (verify3D == 1) {
        // For verification only the held length is one solid piece; the free length is added as
        // child slices that can be scaled one by one.
        stock = solid_stock(s, diameter / 2, rgb);
        const float width = inch_to_metre(stockPolygon);
        // Counted in inches: the metre values are single precision, and a
        // whole number of slices must not lose one to rounding.
        slices = stockPolygon > 0 ? static_cast<int>(std::floor(stockSize.first / stockPolygon + 1e-9)) : 0;
        // A remainder above 0.1 mm becomes one more, narrower slice. A 2.01 inch stock with 0.02
        // inch slices gives 100 whole slices and one of 0.01 inch. With a stockPolygon of 0 there
        // are no whole slices, and the full length becomes the single piece.
        const float rest = length - static_cast<float>(slices) * width;
        const int pieces = slices + (rest > 0.0001f ? 1 : 0);
        for (int k = 0; k < pieces; ++k) {
            const RwClump slice = stock_slice(k < slices ? width : rest, rgb, tag::kSlice + k);
            RwAddChildToClump(stock, slice);
            RwMatrix m = RwScratchMatrix();
            RwIdentityMatrix(m);
            RwScaleMatrix(m, 1, 10 * diameter, 10 * diameter, rwREPLACE);
            // Applied after the scaling, so the offset itself is not scaled. Slice k starts at s +
            // k widths, directly behind the held piece.
            RwTranslateMatrix(m, s + static_cast<float>(k) * width, 0, 0, rwPOSTCONCAT);
            RwTransformClump(slice, m, rwREPLACE);
        }
    } else {
        stock = solid_stock(s + length, diameter / 2, rgb);
    }
    RwModelEnd();
    // Counts whole slices only; the narrower last piece is not included. Without verification it
    // is 0, and the record gets no linked clump.
    slices_ = verify3D == 1 ? slices : 0;
    if (ko3d::koObjectData* record = MachineRecord()) {
        record->approachVertex = slices_;
        record->linkedClump = verify3D == 1 ? stock : 0;
    }
    RwSetClumpTag(stock, tag::kStock);
    // Without a work holding the stock still belongs to the machine, so
    // that the next build finds and replaces it.
    RwAddChildToClump(holder && viseType >= 0 && viseType <= 2 ? holder : machineClump_, stock);
    place(stock, x0, 0, 0);
}

// The stock is rebuilt before the command goes out, so the picture shows the present settings.
void CVirtualVDK::Render() {
    sink_.RunOnUiThread([this] { BuildStock(); });
    SendCommand("RENDER");
}

// Without a changer the turret and its parts give way to a manual tool post. The tools are mounted
// afterwards by ResetToolTable, because the mounts have to be in place first.
int CVirtualVDK::BuildToolHolder() {
    if (!changerPresent_) {
        sink_.RunOnUiThread([this] {
            if (!machineClump_) return;
            for (int t : {tag::kTurret, 19, 24, 25, 26})
                if (const RwClump part = Part(t)) RwDestroyClump(part);
            const RwClump post = ReadModel("VdkManualTool.rwx");
            const RwClump carrier = Part(tag::kToolPost);
            if (post && carrier) {
                // The post takes over the turret's tag, so the next build removes it in the loop
                // above.
                RwSetClumpTag(post, tag::kTurret);
                RwAddChildToClump(carrier, post);
                // toolPostPos picks the side: 0 gives 0.1, 2 gives -0.1 and anything else the
                // middle.
                const float y = toolPostPos == 0 ? 0.1f : toolPostPos == 2 ? -0.1f : 0.0f;
                RwMatrix m = RwScratchMatrix();
                RwIdentityMatrix(m);
                RwRotateMatrix(m, 0, 1, 0, static_cast<float>(-90 - atcAngle), rwREPLACE);
                RwTranslateMatrix(m, -0.056f, y, 0.0158f, rwPOSTCONCAT);
                RwTransformClump(post, m, rwREPLACE);
            } else if (post) {
                RwDestroyClump(post);
            }
            for (int t : {101, 131, 102, 132}) show(Part(t), false);
            const bool first = toolPostDirect == 0 || toolPostDirect == 1;
            // PlaceStationTool chooses between mounts 101 and 102 by the same test; the two must
            // agree, or the tool would hang on a hidden mount.
            show(Part(first ? 101 : 102), true);
            show(Part(first ? 131 : 132), true);
        });
    }
    ResetToolTable();
    if (changerPresent_) UpdateAtcStation();
    return 1;
}

// Mounts the changer's tools station by station, or the current tool alone at station 0 when there
// is no changer. RefreshTool comes last because mounting replaces the tool clumps, and the record
// must receive the new handles.
void CVirtualVDK::ResetToolTable() {
    CVirtualMachine::ResetToolTable();
    CATC* changer = ctx_ ? ctl_tool_changer(ctx_) : nullptr;
    if (changerPresent_ && changer) {
        for (int station = 0; station < changer->stationCount; ++station)
            SetStationTool(station, changer->GetStationTool(station));
    } else if (ctx_) {
        SetStationTool(0, ctx_->currentTool.load());
    }
    RefreshTool();
}

// Removes the station's old block and tool, then mounts the new one. Returns 0 for a station
// outside 0 to 7, or when a changer station is emptied with tool 0; a tool without a known shape
// still returns 1 and gets its block.
int CVirtualVDK::SetStationTool(int station, int tool) {
    if (station < 0 || station >= 8) return 0;
    int result = 1;
    sink_.RunOnUiThread([&] {
        for (int t : {tag::kHolderBlock + station, tag::kToolModel + station})
            if (const RwClump part = Part(t)) RwDestroyClump(part);
        if (changerPresent_ && tool == 0) {
            result = 0;
            return;
        }
        PlaceStationTool(station, tool);
    });
    return result;
}

// Works out where the insert sits on its mount and builds a dark block sized to reach it. The
// configured pair shifts the tool in inches; the shape's extents are subtracted so that the shift
// applies to the insert's edge, not its origin.
void CVirtualVDK::PlaceStationTool(int station, int tool) {
    LatheToolShape shape;
    const bool known = shapes_ && shapes_->Shape(tool, shape);
    const float a = known ? inch_to_metre(shape.maxX) : 0, b = known ? inch_to_metre(shape.minX) : 0;
    const float h = known ? inch_to_metre(shape.height) : 0;
    const RwClump model = LoadToolModel(tool);
    if (model) RwSetClumpTag(model, tag::kToolModel + station);
    RwClump mount = 0, block = 0;
    float tx = 0, ty = 0, tz = 0, turn = 0;
    const int blockTag = tag::kHolderBlock + station;
    if (changerPresent_) {
        mount = Part(tag::kMount + station);
        const Pair p = metres(toolPosSt[static_cast<std::size_t>(station)]);
        const float p1 = static_cast<float>(p.first), p2 = static_cast<float>(p.second);
        // Even stations get a block stretched to the offset, odd ones a plain 0.008 cube. Adding
        // minX back shows the insert's lower x edge landing at -0.007 - p1.
        if (station % 2 == 0) {
            tx = -0.007f - b - p1, ty = 0.020892f - h + p2, tz = 0.006f;
            block =
                holder_block(std::fabs(p1) + 0.012f, std::max(p2, 0.0f) + 0.004f, 0.012f, -0.001f, -0.001f, blockTag);
            // For p2 >= 0 the block grows by p2 and its centre rises by half of that, so its lower
            // edge stays at 0.020892. With p2 = 0.006 the height is 0.010 and the centre 0.025892.
            // A negative p2 leaves the height at 0.004 and moves the block down by the full
            // amount.
            place(block, -p1 / 2, 0.022892f + p2 / (p2 < 0 ? 1.0f : 2.0f), 0);
        } else {
            tx = -p1, ty = p2;
            block = holder_block(0.008f, 0.008f, 0.008f, 0, 0, blockTag);
        }
    } else {
        const bool first = toolPostDirect == 0 || toolPostDirect == 1;
        mount = Part(first ? 101 : 102);
        const Pair p = metres(toolPostToolPos);
        const float p1 = static_cast<float>(p.first), p2 = static_cast<float>(p.second);
        if (first) {
            // The insert is turned by -90 degrees before it is shifted, so its x runs along
            // negative y. That is why maxX is added to ty: the edge at maxX ends up at y = -0.006
            // - p1. The pair's roles swap with it, the second value acting along x.
            tx = -0.038f - p2, ty = a - 0.006f - p1, turn = -90;
            block = holder_block(std::max(p2, 0.0f) + 0.004f, std::fabs(p1) + 0.012f, 0.012f, 0, 0, blockTag);
            place(block, -0.04f - p2 / (p2 < 0 ? 1.0f : 2.0f), -p1 / 2, 0);
        } else {
            tx = -0.006f - b - p2, ty = 0.038f - h + p1;
            block = holder_block(std::fabs(p2) + 0.012f, std::max(p1, 0.0f) + 0.004f, 0.012f, 0, 0, blockTag);
            place(block, -p2 / 2, 0.04f + p1 / (p1 < 0 ? 1.0f : 2.0f), 0);
        }
        // The direction turns the whole mount, tool and block included: 1 by 180 degrees about y,
        // 2 about x. Other values reset the mount, so an earlier turn does not remain.
        if (toolPostDirect == 1)
            turn_to(mount, 0, 1, 0, 180);
        else if (toolPostDirect == 2)
            turn_to(mount, 1, 0, 0, 180);
        else
            place(mount, 0, 0, 0);
    }
    if (!mount) {
        // A scene without the mount shows neither.
        if (model) RwDestroyClump(model);
        if (block) RwDestroyClump(block);
        // The entry would otherwise keep the handle of the clump just destroyed. The test keeps
        // the index inside the table for a tool number that is out of range.
        tools_[static_cast<std::size_t>(tool < 0 || tool >= machine3d::kToolEntries ? 0 : tool)].clump = 0;
        return;
    }
    if (model) {
        RwAddChildToClump(mount, model);
        place_turned(model, tx, ty, tz, turn);
    }
    RwAddChildToClump(mount, block);
}

// Turns the turret by 45 degrees per station, so station 3 gives 135. The angle is absolute and
// replaces what NudgeTurret has added.
int CVirtualVDK::UpdateAtcStation() {
    CATC* changer = ctx_ ? ctl_tool_changer(ctx_) : nullptr;
    const int station = changer ? changer->GetCurrentStation() : kNoStation;
    if (station != kNoStation)
        sink_.RunOnUiThread([&] { turn_to(Part(tag::kTurret), 1, 0, 0, static_cast<float>(station * 45)); });
    RefreshTool();
    SendCommand("RENDER");
    return 1;
}

// Both ends of the dial, 0 and 100, put the handle at 60 degrees and set handleAtEnd_. Between
// them it turns 2.7 degrees per step from 15, with the fraction dropped: 50 gives 15 - 135 = -120.
void CVirtualVDK::UpdateSpindleHandle() {
    const int h = spindleHandle;
    float angle = 60;
    if (h != 0 && h != 100) {
        handleAtEnd_ = false;
        angle = static_cast<float>(15 - static_cast<int>(h * 270 / 100.0));
    } else {
        handleAtEnd_ = true;
    }
    sink_.RunOnUiThread([&] { turn_to(Part(tag::kSpindleHandle), 0, 1, 0, angle); });
    SendCommand("RENDER");
}

// Returns 0 when the click was dealt with and the tag itself when it was not, which includes every
// click outside simulation. A click on input 1 counts as dealt with even when output 101 is valid
// and nothing is toggled.
int CVirtualVDK::OnPartClicked(int partTag, int /*objectId*/) {
    if (!Simulation()) return partTag;
    switch (partTag) {
    case tag::kInput0: ToggleInput(0); break;
    case tag::kInput1:
        if (!ctx_->validOutputs.Test(101)) ToggleInput(1);
        break;
    case tag::kSpindleHandle:
        // The window's "Spindle Speed" dial, as on the mills.
        if (int position = spindleHandle; spindleHandleDialog && spindleHandleDialog(position)) {
            spindleHandle = std::clamp(position, 0, 100);
            UpdateSpindleHandle();
        }
        break;
    default: return partTag;
    }
    return 0;
}

// Linear axes go out in ten-thousandths of a millimetre, the fourth axis in hundredths of its own
// unit, both cut to whole numbers: 1 inch becomes 254000 and 90 on the fourth axis 9000. The
// spindle override follows, 1.0 as 100. The caller must make sure ctx_ is set.
std::string CVirtualVDK::PositionCommand() const {
    static constexpr double kFactor[4] = {25.4, 25.4, 25.4, 1.0};
    static constexpr double kScale[4] = {10000.0, 10000.0, 10000.0, 100.0};
    std::string text = "CNCSETPOS 1 ";
    {
        std::lock_guard<std::recursive_mutex> lock(ctl_position_lock());
        const int count = ctx_->axes ? std::min<int>(ctx_->axisCount.load(), 4) : 0;
        for (int a = 0; a < count; ++a)
            text += std::to_string(static_cast<std::int32_t>(ctx_->axes[a].position * kFactor[a] * kScale[a])) + " ";
    }
    text += std::to_string(static_cast<std::int32_t>(ctx_->spindleOverride.load() * 100.0)) + " ";
    return text;
}

// The mask only decides whether to send. One changed axis is enough to send the positions of all
// reported axes.
void CVirtualVDK::SendPositions(unsigned changedMask) {
    if ((changedMask & 0xFF) == 0 || !ctx_) return;
    SendCommand(PositionCommand());
}

// The first joint has the opposite sign on this machine, so it is flipped before the base class
// sets the axes from it.
void CVirtualVDK::OnImpact(const std::string& word, const std::array<std::int32_t, 15>& values) {
    std::array<std::int32_t, 15> v = values;
    v[0] = -v[0];
    CVirtualLathe::OnImpact(word, v);
}

void CVirtualVDK::SerializeSettings(bool save) {
    CVirtualLathe::SerializeSettings(save);
    // Set after the base call, so that it follows changerPresent_ whether settings were saved or
    // loaded.
    changerKind = changerPresent_ ? 1 : 0;
}

// With a changer, the first value shifts the tail stock and the second its quill, both towards
// negative x: 2 inches give -0.0508. Without one the tail stock is hidden, children included,
// which show() would not do.
void CVirtualVDK::PlaceTailStock(const Pair& position) {
    sink_.RunOnUiThread([&] {
        if (changerPresent_) {
            place(Part(tag::kTailStock), -inch_to_metre(position.first), 0, 0);
            place(Part(tag::kQuill), -inch_to_metre(position.second), 0, 0);
            return;
        }
        show(Part(tag::kTailStockCover), false);
        if (const RwClump body = Part(tag::kTailStock)) RwSetHierarchyState(body, kHidden);
    });
}

// Turns the turret by 2 degrees from where it stands, backwards for a non-zero direction. The
// record's tool is cleared first, so SendToolToOrigin finds none until RefreshTool runs again.
void CVirtualVDK::NudgeTurret(int direction) {
    sink_.RunOnUiThread([&] {
        if (ko3d::koObjectData* record = MachineRecord()) {
            record->digitalInput = 0;
            record->productionLine[0] = 0;
        }
        const RwClump turret = Part(tag::kTurret);
        if (!turret) return;
        RwMatrix m = RwScratchMatrix();
        RwIdentityMatrix(m);
        RwRotateMatrix(m, 1, 0, 0, direction ? -2.0f : 2.0f, rwREPLACE);
        // Combined with the present transform rather than replacing it, so repeated nudges add up:
        // five make 10 degrees.
        RwTransformClump(turret, m, rwPRECONCAT);
    });
    SendCommand("RENDER");
}

// Model numbers 1, 10 and 11 share one class; any other gives null, which the caller must check.
// The lathe is only constructed here, and Initialize still has to be called.
std::unique_ptr<CVirtualLathe> create_virtual_lathe(int modelIndex, ControlContext* ctx,
                                                    machine3d::Machine3DConfig config, machine3d::Machine3DSink& sink,
                                                    std::shared_ptr<const LatheToolShapes> shapes) {
    if (modelIndex != 1 && modelIndex != 10 && modelIndex != 11) return nullptr;
    return std::make_unique<CVirtualVDK>(ctx, std::move(config), sink, std::move(shapes));
}

}  // namespace lathe_vm
