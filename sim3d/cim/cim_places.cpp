/*
 * Turns a device id and a place number into the clump an object hangs on, with a position and
 * heading in that clump's frame. GetDevicePlace finds the device, refuses types without capacity
 * and numbers past it, and packs the rest into a Query. by_type then goes by the type name to
 * fixed offsets, a grid formula or the origin of a tagged part, and falls back to the catalogue's
 * connect point. A rule that returns false makes GetDevicePlace clear the result and answer 0.
 */
#include "sim3d/cim/cim_places.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/log/safe_format.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/cim/cim_lookup.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

using platform::format_message;

// What a place rule reads, gathered after the checks in GetDevicePlace. The reference members
// point at the caller's data, so a Query must not outlive that call.
struct Query {
    SimWindowContext& context;
    RwClump device;
    const koObjectData& record;
    const ObjectTypeEntry& row;
    std::string type;
    int place;
};

void set(DevicePlace& out, float x, float y, float z, float heading = 0) {
    out.position[0] = x;
    out.position[1] = y;
    out.position[2] = z;
    out.heading = heading;
}

// Also the fallback inside several rules, so a change to the 0.001 lift moves objects on many
// device types at once.
void default_place(const Query& q, DevicePlace& out, float heading = 0) {
    set(out, q.row.connectPoint[0], q.row.connectPoint[1] + 0.001f, q.row.connectPoint[2], heading);
}

RwV3d origin_of(RwClump clump) {
    RwV3d o;
    RwGetClumpOrigin(clump, &o);
    return o;
}

// The result is false in every case, which lets a rule report and refuse in one return statement.
bool index_refused(const Query& q, const std::string& name) {
    SendLineMessage(&q.context,
                    format_message("Cannot attach. Index for %s cannot be %d.", {name, std::to_string(q.place)}));
    return false;
}

// The tagged part's origin in the device's frame; false (silently) without it.
bool tagged_origin(const Query& q, std::int32_t tag, DevicePlace& out, float dy, float heading) {
    const RwClump part = RwFindTaggedClump(q.device, tag);
    if (!part) return false;
    // dy is added after the conversion, so it runs along the device's own y axis and not the
    // world's.
    const RwV3d p = WorldPointInFrameOf(q.device, origin_of(part));
    set(out, p.x, p.y + dy, p.z, heading);
    return true;
}

// Bins are searched only under the device's first child, by tag 100 + place. The place is the
// centre of the bin's bounding box rather than its origin, carried through world space into the
// device's frame so that the joints in between are included.
bool tower_place(const Query& q, DevicePlace& out) {
    const RwClump shelf = RwGetClumpNumChildren(q.device) > 0 ? RwGetClumpChild(q.device, 0) : 0;
    const RwClump bin = shelf ? RwFindTaggedClump(shelf, 100 + q.place) : 0;
    if (!bin) return false;
    RwV3d lo, hi;
    RwGetClumpBBox(bin, &lo, &hi);
    const RwV3d centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    const RwMatrix ltm = RwCreateMatrix();
    RwGetClumpLTM(bin, ltm);
    RwV3d world;
    RwTransformPoint(&centre, ltm, &world);
    RwDestroyMatrix(ltm);
    // The heading depends on the number alone: place 36 still gets 90 degrees, place 37 gets -90.
    const RwV3d p = WorldPointInFrameOf(q.device, world);
    set(out, p.x, p.y + 0.0051f, p.z, q.place <= 36 ? 90.0f : -90.0f);
    return true;
}

// entry counts the parts of the kinematics row from 1, so 4 reads PartTag[3]. A type without a row
// gives tag 0, which counts as no carriage.
bool carriage_place(const Query& q, int entry, DevicePlace& out, bool connectPoint) {
    const int row = FindKinematicsIndex(q.type);
    const std::int32_t tag = row >= 0 ? KinematicsTable()[static_cast<std::size_t>(row)].PartTag[entry - 1] : 0;
    const RwClump carriage = tag ? RwFindTaggedClump(q.device, tag) : 0;
    if (!carriage) {
        SendLineMessage(&q.context, format_message("Cannot find Tag3rd at %s.", {RecordName(q.record)}));
        return false;
    }
    if (connectPoint)
        set(out, q.row.connectPoint[0], q.row.connectPoint[1] + 0.006f, q.row.connectPoint[2]);
    else
        default_place(q, out);
    // Replaces the device that GetDevicePlace set as the default, so the object moves with the
    // carriage and the position is read in the carriage's frame.
    out.hang = carriage;
    return true;
}

bool pneumatic_place(const Query& q, DevicePlace& out) {
    static constexpr float kPlaces[4][3] = {
        {-0.1725f, 0.88f, 0.412f}, {0.0075f, 0.88f, 0.412f}, {0.13f, 0.8585f, -0.145f}, {0.025f, 0.805f, -0.145f}};
    if (q.place < 1 || q.place > 4) {
        default_place(q, out);  // places past the fourth sit on the station's own point
        return true;
    }
    const float* p = kPlaces[q.place - 1];
    set(out, p[0], p[1], p[2], q.place == 4 ? 90.0f : 0.0f);
    return true;
}

// The grid's size comes from the device's own record: columns in capacity, rows in digitalInput.
bool grid_place(const Query& q, DevicePlace& out) {
    const int columns = q.record.capacity;
    const int rows = q.record.digitalInput;
    // A grid without columns or rows has no places (and nothing to divide by).
    if (columns <= 0 || rows <= 0 || q.place < 1 || q.place > columns * rows)
        return index_refused(q, RecordName(q.record));
    // Places run along x first and then up in y. With 4 columns, place 6 gives k = 5, column 1 and
    // row 1, so x = 0.348 and y = 0.158.
    const int k = q.place - 1;
    set(out, 0.11f + 0.238f * static_cast<float>(k % columns), 0.02f + 0.138f * static_cast<float>(k / columns), 0);
    return true;
}

bool by_type(const Query& q, DevicePlace& out) {
    const std::string& t = q.type;
    const int i = q.place;
    if (t == "PROCST") {
        if (i == 2)
            set(out, 0, 0.7f, 0, 180);
        else
            default_place(q, out, 180);
        return true;
    }
    if (t == "PNEUST") return pneumatic_place(q, out);
    if (t == "HYDRAST") return tagged_origin(q, 200 + i, out, 0.0125f, 0);
    if (t == "SQRAS") return tagged_origin(q, 100 + i, out, 0, i > 36 ? 180.0f : 0.0f);
    if (t == "36ASRS" || t == "72ASRS") return tower_place(q, out);
    if (t == "USERROB1") {
        const RwClump part = RwFindTaggedClump(q.device, 100 + i);
        if (!part) return false;
        const RwV3d p = origin_of(part), d = origin_of(q.device);
        set(out, p.x - d.x, p.y - d.y, p.z - d.z);
        return true;
    }
    if (t == "M2AS") {
        if (i != 1 && i != 2) {
            SendLineMessage(&q.context, "Cannot attach. Index for M2AS Should be 1 or 2.");
            return false;
        }
        default_place(q, out);
        if (i == 2) out.position[0] += 0.23f;
        return true;
    }
    if (t == "M4AS" || t == "M6AS") {
        if (i < 1 || i > (t == "M4AS" ? 4 : 6)) return index_refused(q, t);
        // Two places share each step r, odd ones at x = 0.1 and even ones at -0.1. Place 5 gives r
        // = 2, so y = 0.296 and z = -0.225.
        const int r = (i - 1) / 2;
        set(out, i % 2 ? 0.1f : -0.1f, 0.036f + 0.13f * static_cast<float>(r), -0.095f - 0.065f * static_cast<float>(r),
            180);
        return true;
    }
    if (t == "NXMAS") return grid_place(q, out);
    if (t == "RACK") {
        if (i < 1 || i > 9) return index_refused(q, RecordName(q.record));
        // A 3 by 3 grid in x and z centred on the device's origin: place 5 gives k = 4, column 1
        // and row 1, so x and z are both 0.
        const int k = i - 1;
        set(out, 0.06f * static_cast<float>(k % 3) - 0.06f, 0.02f, 0.06f * static_cast<float>(k / 3) - 0.06f);
        return true;
    }
    if (t == "KOXY" || t == "KO_X") return carriage_place(q, 4, out, true);
    // Tests the prefix only, so every type name that begins with LSB and was not matched above
    // comes here.
    if (t.rfind("LSB", 0) == 0) return carriage_place(q, 3, out, false);
    if (t == "RTABLE") {
        if (i < 1 || i > 6) return index_refused(q, RecordName(q.record));
        // Six places 60 degrees apart on a circle of radius 0.12, measured from the z axis towards
        // x: place 3 is at 180 degrees, where z = -0.12.
        const double a = 60.0 * i * M_PI / 180.0;
        set(out, static_cast<float>(0.12 * std::sin(a)), 0.2045f, static_cast<float>(0.12 * std::cos(a)));
        return true;
    }
    if (t == "BELTCVO" || t == "BELTCVG") {
        if (i < 1 || i > 3) return index_refused(q, RecordName(q.record));
        set(out, i == 1 ? 0.34f : i == 2 ? 0.0f : -0.34f, 0.085f, 0);
        return true;
    }
    if (t == "GRVFDR") return tagged_origin(q, 10, out, 0, 0);
    if (t == "PART") {
        // A part without a piece tagged 101 is not refused but takes the connect point.
        if (!tagged_origin(q, 101, out, 0, 0)) default_place(q, out);
        return true;
    }
    default_place(q, out);
    return true;
}

}  // namespace

RwClump GetDevicePlace(SimWindowContext& context, int device, int place, DevicePlace& out) {
    out = DevicePlace{};
    const RwClump clump = FindLineObject(context, device);
    const koObjectData* record = clump ? ObjectRecord(clump) : nullptr;
    if (!record) {
        SendLineMessage(&context, format_message("Cannot find device %d.", {std::to_string(device)}));
        return 0;
    }
    const std::string type = RecordType(*record);
    const ObjectTypeEntry* row = ObjectTypeRow(FindObjectType(type));
    // A type missing from the catalogue counts as capacity 0, so the refusal below also ensures
    // that row is not null when Query dereferences it.
    const int capacity = row ? row->capacity : 0;
    if (capacity == 0) {
        SendLineMessage(&context, format_message("Cannot attach to a %s device.", {type}));
        return 0;
    }
    // With capacity 1 the number is not checked here; a rule that cares about it does so in
    // by_type.
    if (capacity != 1 && place > capacity) {
        SendLineMessage(
            &context, format_message("Cannot attach to a %s device. Index %d to high.", {type, std::to_string(place)}));
        return 0;
    }
    const Query q{context, clump, *record, *row, type, place};
    // Must come before by_type, because carriage_place overwrites it.
    out.hang = clump;
    if (!by_type(q, out)) {
        out = DevicePlace{};
        return 0;
    }
    return out.hang;
}

}  // namespace ko3d
