// Writes the RESOURCE folder the 3D control reads its models and textures
// from: every model and bitmap the catalogue rows, the builders and the
// kinematics rows name, as plain shapes carrying the tags the builders and
// the simulation look for. Run at build time; nothing of it is committed.
//
//   ko3d_make_resources FOLDER
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/resources/cell_device_shapes.h"
#include "sim3d/resources/fixture_shapes.h"
#include "sim3d/resources/machine_shapes.h"
#include "sim3d/resources/resource_shapes.h"
#include "sim3d/resources/tower_shapes.h"

namespace fs = std::filesystem;
using namespace ko3d;
using namespace ko3d::resources;

namespace {

std::string trimmed(const char* text) {
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

bool names_bitmap(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".BMP";
}

// A colour per name, so that objects tell apart in a picture.
Colour colour_of(const std::string& name) {
    unsigned h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return {0.3f + static_cast<float>(h & 0xff) / 400.0f, 0.3f + static_cast<float>((h >> 8) & 0xff) / 400.0f,
            0.3f + static_cast<float>((h >> 16) & 0xff) / 400.0f};
}

class Writer {
public:
    explicit Writer(fs::path folder) : folder_(std::move(folder)) {}

    void model(const std::string& name, RwClump clump) {
        if (!clump || !done_.insert(upper(name)).second) {
            if (clump) RwDestroyClump(clump);
            return;
        }
        const fs::path file = folder_ / name;
        fs::create_directories(file.parent_path());
        if (!RwWriteShape(file.string().c_str(), clump)) {
            std::fprintf(stderr, "ko3d_make_resources: cannot write %s\n", file.string().c_str());
            failed_ = true;
        }
        RwDestroyClump(clump);
    }
    void bitmap(const std::string& name, Colour c) {
        if (name.empty() || !done_.insert(upper(name)).second) return;
        fs::create_directories((folder_ / name).parent_path());
        if (!WriteBitmap(folder_ / name, c)) {
            std::fprintf(stderr, "ko3d_make_resources: cannot write %s\n", name.c_str());
            failed_ = true;
        }
    }
    bool failed() const { return failed_; }

private:
    static std::string upper(std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    fs::path folder_;
    std::set<std::string> done_;
    bool failed_ = false;
};

// Parts the robot builder poses or brightens beyond the row's links.
RwClump with_pose_parts(const std::string& type, RwClump robot) {
    std::vector<int> tags;
    if (type == "LR200iC") tags = {112, 114};
    if (type == "IRB140") tags = {112, 132, 113, 115, 122};
    if (type == "KO4") tags = {21, 22, 23, 24, 25, 26, 27, 28};
    if (type == "PNEUST") tags = {36};
    for (int tag : tags) {
        if (const RwClump part = TaggedParts({{tag, {0.03f, 0.03f, 0.03f}, {0, 0.2f, 0}}}, colour_of(type)))
            RwAddChildToClump(robot, part);
    }
    return robot;
}

// The storage towers with their bins, before the plain chains of their
// kinematics rows would take the names.
void storage_towers(Writer& out) {
    for (const char* type : {"36ASRS", "72ASRS"}) {
        const int index = FindObjectType(type);
        if (index < 0) continue;
        const ObjectTypeEntry& row = ObjectTypeTable()[static_cast<std::size_t>(index)];
        out.model(trimmed(row.modelFile), StorageTowerModel(row.capacity));
    }
}

// Robot-like models: a chain of the row's tagged links.
void robots(Writer& out) {
    for (const KinematicsEntry& row : KinematicsTable()) {
        const std::string name = row.Name;
        if (name == "LSB") continue;
        int index = FindObjectType(name);
        std::string file = index >= 0 ? trimmed(ObjectTypeTable()[index].modelFile) : name + ".RWX";
        if (file.empty()) continue;
        out.model(file, with_pose_parts(name, LinkChain(row, colour_of(name))));
    }
    // The mode variants the robot builder turns to.
    for (const char* variant : {"KO9CIM", "KO9CELL", "KO4CIM", "KO4CELL"}) {
        const KinematicsEntry* row = FindKinematicsRow(std::string(variant).substr(0, 3));
        const std::string type = std::string(variant).substr(0, 3);
        out.model(std::string(variant) + ".RWX", with_pose_parts(type, LinkChain(*row, colour_of(variant))));
    }
    for (const char* variant : {"KOXYCIM", "KOXYCELL", "KOXCIM", "KOXCELL"}) {
        out.model(std::string(variant) + ".RWX", LinkChain(*FindKinematicsRow("KOXY"), colour_of(variant)));
    }
}

void catalogue_rows(Writer& out) {
    for (const ObjectTypeEntry& row : ObjectTypeTable()) {
        const std::string file = trimmed(row.modelFile);
        if (file.empty()) continue;
        const std::string b1 = trimmed(row.bitmap1), b2 = trimmed(row.bitmap2);
        const std::string type = row.typeName;
        if (file == "CNC.RWX") {
            out.bitmap(b1 + "0.BMP", colour_of(b1));
            // The working picture the production line shows while it runs.
            out.bitmap(b1 + "1.BMP", colour_of(b1 + "1"));
            out.bitmap(b2, colour_of(b2));
            out.model(file, TexturedBox(0.5f, 1.0f, 0.4f, true, true, colour_of(file)));
            continue;
        }
        if (file == "WELDJIG1.RWX") {
            out.model(file, WeldJig());
            continue;
        }
        if (file == "TEMPLATE.RWX" || file == "LSB.RWX" || file == "PNEUVISE.RWX") continue;
        // Only a row whose bitmap is a file gets the tagged face for it: the
        // other rows name stems their own creators turn into file names.
        const bool face1 = names_bitmap(b1), face2 = names_bitmap(b2);
        if (face1) out.bitmap(b1, colour_of(b1));
        if (face2) out.bitmap(b2, colour_of(b2));
        out.model(file, TexturedBox(0.3f, 0.3f, 0.3f, face1, face2, colour_of(file)));
    }
}

void builder_models(Writer& out) {
    out.model("TEMPLATE.RWX", TaggedParts({{1, {0.17f, 0.02f, 0.12f}, {0, 0.0101f, 0}},
                                           {2, {0.03f, 0.03f, 0.03f}, {0, 0.0351f, -0.045f}}},
                                          colour_of("TEMPLATE")));
    // A feeder hands its parts out at its exit, 0.032 above its origin: a
    // part standing there when a cell is loaded is its stock.
    out.model("FEEDER.RWX", TaggedParts({{0, {0.12f, 0.2f, 0.12f}, {0, 0.032f - 0.1f, 0}}}, colour_of("FEEDER")));
    out.model("PNEUVISE.RWX", TaggedParts({{201, {0.04f, 0.05f, 0.08f}, {0, 0.025f, 0}},
                                           {202, {0.04f, 0.05f, 0.02f}, {0, 0.025f, 0.05f}}},
                                          colour_of("PNEUVISE")));
    out.model("LSB.RWX", TaggedParts({{50, {0.12f, 0.01f, 0.12f}, {0, 0.005f, 0}},
                                      {51, {0.12f, 0.02f, 0.12f}, {0, 0.02f, 0}},
                                      {52, {1.0f, 0.03f, 0.1f}, {0, 0.015f, 0}},
                                      {53, {0.02f, 0.05f, 0.12f}, {0, 0.025f, 0}},
                                      {54, {0.02f, 0.05f, 0.12f}, {0, 0.025f, 0}}},
                                     colour_of("LSB")));
    out.model("LsbTableProf.RWX", TaggedParts({{71, {1.0f, 0.04f, 0.04f}, {0, 0, 0}},
                                               {72, {0.04f, 0.04f, 0.04f}, {-0.5f, 0, 0}},
                                               {73, {0.04f, 0.04f, 0.04f}, {0.5f, 0, 0}}},
                                              colour_of("LsbTableProf")));
    // A leg stands on its origin; the other profiles lie along x, one metre
    // long, to be scaled to the table's width or depth.
    out.model("TableProf1Leg.RWX", TaggedParts({{0, {0.04f, 0.8f, 0.04f}, {0, 0.4f, 0}}}, {0.7f, 0.7f, 0.7f}));
    for (const char* profile : {"TableProf1.RWX", "TableProf2.RWX"})
        out.model(profile, TaggedParts({{0, {1.0f, 0.04f, 0.04f}, {0, 0, 0}}}, {0.7f, 0.7f, 0.7f}));
    for (const char* small :
         {"GRIPPER.RWX", "PNEUGRIP.RWX", "JIG.RWX", "ManualVise.rwx", "PneuVise.rwx", "PneuViseSingle.rwx"})
        out.model(small, TaggedParts({{0, {0.08f, 0.04f, 0.08f}, {0, 0.02f, 0}}}, colour_of(small)));
    out.bitmap("dio.bmp", {0.2f, 0.2f, 0.8f});
    // The warning sign the production line hangs over an object in error.
    out.bitmap("ERROR.BMP", {0.95f, 0.1f, 0.1f});
}

// The CNC machine models with the parts their builders move, before the
// robot-like chains of their kinematics rows would take the names.
void machines(Writer& out) {
    out.model("PELLION.RWX", PellionModel());
    out.model("QXT.RWX", LatheModel(false));
    out.model("VDK3000.RWX", LatheModel(true));
    for (const char* file :
         {"QXM.RWX", "TARKROUTER.RWX", "VDR1000.RWX", "SVDR.RWX", "EMCOPCMILL125.RWX", "EMCOPCTURN120.RWX"})
        out.model(file, SimpleMillModel(file));
    out.model("PellionSpindle.rwx", PellionSpindle());
    out.model("ENDMILL.RWX", EndMill());
    out.model("PellionAtc.rwx", PellionAtc());
    out.model("ATC-IS12.rwx", AtcIs12());
}

// The table fixtures the mill models build from their clamp, vise and chuck
// settings.
void mill_fixtures(Writer& out) {
    for (int size = 1; size <= 3; ++size) {
        out.model("StepClamp" + std::to_string(size) + ".rwx", StepClamp(size));
        out.model("StepBlock" + std::to_string(size) + ".rwx", StepBlock(size));
    }
    out.model("ClampingNut.rwx", ClampingNut());
    out.model("PellionAx4.rwx", PellionAx4());
    out.model("FullSizeChuck.rwx", FullSizeChuck());
}

// The process-control panels with the parts their drawings move, and the
// digit pictures of the level panel's displays.
void process_panels(Writer& out) {
    std::vector<PanelPart> tank = {{0, 100}, {0, 101}, {0, 5}, {0, 6}, {0, 7}, {0, 110}, {0, 109}, {109, 1},
                                   {0, 106}, {0, 104}, {0, 105}, {0, 103}, {0, 102}, {0, 107}, {0, 108},
                                   {0, 111}, {111, 1}, {111, 2}, {0, 112}, {112, 1}, {112, 2}};
    std::vector<PanelPart> level = tank;
    for (int d = 200; d <= 500; d += 100) {
        level.push_back({0, d});
        for (int k = 1; k <= 5; ++k) level.push_back({d, d + k});
    }
    out.model("LEVELFLOWCTRL.RWX", ProcessPanelModel(level));
    std::vector<PanelPart> temper = tank;
    for (const PanelPart& p : std::vector<PanelPart>{{0, 113}, {0, 9}, {0, 300}, {300, 304}, {0, 200}, {200, 210},
                                                        {210, 211}, {210, 212}, {210, 213}, {210, 214}, {210, 215},
                                                        {210, 216}, {0, 500}, {500, 505}, {500, 507}})
        temper.push_back(p);
    out.model("TEMPERCTRL.RWX", ProcessPanelModel(temper));
    out.model("PRESSURECTRL.RWX",
              ProcessPanelModel({{0, 100}, {100, 10}, {0, 103}, {103, 1}, {0, 109}, {109, 10}, {109, 5}, {0, 101}, {101, 1},
                     {0, 102}, {102, 1}, {0, 106}, {106, 1}, {106, 5}, {0, 105}, {105, 1}, {105, 5}, {0, 117},
                     {0, 114}, {0, 166}, {0, 113}, {0, 104}, {104, 5}}));
    out.model("PROCESSLINE.RWX", ProcessPanelModel({}));
    for (const char* c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-"})
        out.bitmap(std::string(c) + ".BMP", {0.1f, 0.9f, 0.1f});
    out.bitmap("SPACE.BMP", {0.05f, 0.05f, 0.05f});
}

// The cell's welding and machining devices, their dial and switch pictures
// and the bead textures, hot (1) and cooled (2), by texture number.
void cell_devices(Writer& out) {
    out.model("WELDST.RWX", WeldStationModel());
    out.model("WELDMACH.RWX", WeldingMachineModel());
    out.model("GUNSTAND.RWX", GunStandModel());
    out.model("GUN.RWX", GunModel());
    out.model("WELDJIGA.RWX", WeldJigAModel());
    out.model("BXF_MILL.RWX", BxfMillModel());
    out.model("BXF_LATH.RWX", BxfLatheModel());
    out.model("LENGRV.RWX", EngraverModel());
    out.model("GLUE.RWX", GlueStationModel());
    out.model("flames.rwx", FlamesModel());
    out.model("stand.rwx", StandModel());
    for (int k = 1; k <= 32; ++k)
        out.bitmap("switch" + std::to_string(k) + ".bmp", k % 2 ? Colour{0.9f, 0.2f, 0.2f} : Colour{0.2f, 0.8f, 0.2f});
    out.bitmap("LENGRV0.BMP", {0.8f, 0.8f, 0.7f});
    // The BXF machines' status panels: idle (0) and working (1).
    out.bitmap("BXF_M0.BMP", {0.3f, 0.6f, 0.3f});
    out.bitmap("BXF_L0.BMP", {0.3f, 0.6f, 0.3f});
    out.bitmap("Textures/Floor/Floor_11.bmp", {0.6f, 0.5f, 0.4f});
    process_panels(out);
    for (int n = 0; n <= 4; ++n) {
        out.bitmap("WELD" + std::to_string(n) + "1.bmp", {1.0f, 0.5f, 0.1f});
        out.bitmap("weld" + std::to_string(n) + "2.bmp", {0.45f, 0.4f, 0.35f});
    }
}

void characters(Writer& out) {
    for (int code = 32; code < 127; ++code) {
        const float width = code == ' ' ? 0.03f : 0.05f + static_cast<float>(code % 5) * 0.005f;
        char number[8];
        std::snprintf(number, sizeof number, code < 100 ? "0%d" : "%d", code);
        out.model(std::string("Text/") + number + ".RWX", Character(width, false));
        out.model(std::string("TextSolid/") + number + ".RWX", Character(width, true));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ko3d_make_resources FOLDER\n");
        return 2;
    }
    if (RwOpen("NullDevice") != 1) return 1;
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    Writer out(folder);
    builder_models(out);
    machines(out);
    mill_fixtures(out);
    storage_towers(out);
    robots(out);
    cell_devices(out);
    catalogue_rows(out);
    characters(out);
    RwClose();
    return out.failed() ? 1 : 0;
}
