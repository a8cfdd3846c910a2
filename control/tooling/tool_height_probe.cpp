/*
 * Holds the position of the height sensor and each tool's contact offsets in memory, and exchanges
 * them with the tool library's file. The setters raise a changed mark, Save does nothing without
 * it, and Load and a successful Save clear it. One mutex guards all of this state. The shared
 * probe at the end reloads itself when the application's library or its path has changed.
 */
#include "control/tooling/tool_height_probe.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"
#include "platform/profile/profile_file.h"

namespace {

// Offsets up to this size, in inches, count as zero.
constexpr double kNoOffset = 1e-6;

// Pads to two digits: tool 7 gives "Tool07", tool 12 gives "Tool12".
std::string tool_section(int tool) {
    char name[32];
    std::snprintf(name, sizeof name, "Tool%02d", tool);
    return name;
}

// All four fields are required: "2,0.5,0,0.25" is accepted, "2,0.5,0" is not. On false the offsets
// in `out` may already be partly overwritten, so a caller must not use them.
bool parse_offsets(const std::string& text, ToolSensorOffsets& out) {
    int flags = 0;
    if (text.empty() ||
        std::sscanf(text.c_str(), "%d,%lf,%lf,%lf", &flags, &out.OffsetX, &out.OffsetY, &out.SpindleTurns) != 4)
        return false;
    out.Flags = static_cast<uint8_t>(flags);
    return true;
}

std::string offsets_text(const ToolSensorOffsets& offsets) {
    char text[128];
    // %g keeps six significant digits, so 1.2345678 is stored as 1.23457.
    std::snprintf(text, sizeof text, "%d,%g,%g,%g", offsets.Flags, offsets.OffsetX, offsets.OffsetY,
                  offsets.SpindleTurns);
    return text;
}

}  // namespace

bool CToolHeightProbe::GetSensorPosition(double& x, double& y, double& z) const {
    std::lock_guard guard(lock_);
    x = positionDefined_ ? x_ : 0;
    y = positionDefined_ ? y_ : 0;
    z = positionDefined_ ? z_ : 0;
    return positionDefined_;
}

void CToolHeightProbe::SetSensorPosition(double x, double y, double z) {
    std::lock_guard guard(lock_);
    x_ = x;
    y_ = y;
    z_ = z;
    positionDefined_ = true;
    changed_ = true;
}

bool CToolHeightProbe::GetToolOffsets(int tool, ToolSensorOffsets& out) const {
    std::lock_guard guard(lock_);
    const auto found = entries_.find(static_cast<uint16_t>(tool));
    if (found == entries_.end()) return false;
    // An entry without a record still counts as found and reads as the centre-line default; only a
    // tool with no entry at all gives false.
    out = found->second.value_or(ToolSensorOffsets{});
    return true;
}

void CToolHeightProbe::SetToolOffsets(int tool, const ToolSensorOffsets& offsets) {
    std::lock_guard guard(lock_);
    SetToolOffsetsLocked(tool, offsets);
}

// The caller must hold `lock_`. Load relies on this form because the mutex is not recursive and
// the public setter would lock it again.
void CToolHeightProbe::SetToolOffsetsLocked(int tool, const ToolSensorOffsets& offsets) {
    // Indexing creates an empty entry for a new tool, so new tools and centre-line tools both take
    // the lower path.
    auto& entry = entries_[static_cast<uint16_t>(tool)];
    if (entry) {
        if (!(*entry == offsets)) changed_ = true;
        // Offsets passed along with the centre-line flag are dropped, so they cannot be read back
        // later.
        entry = (offsets.Flags & TSO_CENTERLINE) ? ToolSensorOffsets{} : offsets;
        return;
    }
    ToolSensorOffsets record = offsets;
    // Without a real offset or a spindle turn the tool is simply touched on its centre line: X
    // 0.0000005, Y 0 and flags 0 end as an empty entry. With TSO_ORIENT_SPINDLE set the record is
    // kept, because its turn still matters.
    if (std::fabs(record.OffsetX) <= kNoOffset && std::fabs(record.OffsetY) <= kNoOffset &&
        !(record.Flags & TSO_ORIENT_SPINDLE))
        record.Flags = TSO_CENTERLINE;
    if (record.Flags & TSO_CENTERLINE)
        entry.reset();
    else
        entry = record;
    changed_ = true;
}

void CToolHeightProbe::RemoveAll() {
    std::lock_guard guard(lock_);
    entries_.clear();
}

bool CToolHeightProbe::IsChanged() const {
    std::lock_guard guard(lock_);
    return changed_;
}

int CToolHeightProbe::Load(const CToolLibrary& library, const std::string& path) {
    const platform::ProfileFile file(path);
    std::lock_guard guard(lock_);
    entries_.clear();
    double position[3] = {0, 0, 0};
    const std::string text = file.GetString("Tools", "HeightSensorPosition", "");
    // All three coordinates must parse; otherwise the position counts as undefined and reads as
    // zeros.
    positionDefined_ =
        !text.empty() && std::sscanf(text.c_str(), "%lf,%lf,%lf", &position[0], &position[1], &position[2]) == 3;
    x_ = positionDefined_ ? position[0] : 0;
    y_ = positionDefined_ ? position[1] : 0;
    z_ = positionDefined_ ? position[2] : 0;
    // Starts at 1 because tool 0 is the reference tool.
    for (int i = 1; i < library.ToolCount(); ++i) {
        if (!library.IsToolDefined(i)) continue;
        ToolSensorOffsets offsets;
        if (parse_offsets(file.GetString(tool_section(i), "HeightSensorInfo", ""), offsets))
            SetToolOffsetsLocked(i, offsets);
    }
    // Storing the entries above raised the mark, though they only repeat what the file holds.
    changed_ = false;
    return 1;
}

int CToolHeightProbe::Save(const CToolLibrary& library, const std::string& path) {
    std::vector<platform::ProfileEdit> edits;
    {
        std::lock_guard guard(lock_);
        if (!changed_) return 1;
        std::optional<std::string> position;
        if (positionDefined_) {
            char text[128];
            std::snprintf(text, sizeof text, "%g,%g,%g", x_, y_, z_);
            position = text;
        }
        edits.push_back({"Tools", "HeightSensorPosition", position});
        for (int i = 1; i < library.ToolCount(); ++i) {
            const auto found = entries_.find(static_cast<uint16_t>(i));
            std::optional<std::string> info;
            // The library takes its own lock here while the probe's is held. Code that holds the
            // library's lock must therefore not call the probe, or the two could deadlock.
            if (library.IsToolDefined(i) && found != entries_.end())
                info = offsets_text(found->second.value_or(ToolSensorOffsets{}));
            edits.push_back({tool_section(i), "HeightSensorInfo", info});
        }
    }
    // On an empty path or a failed write the changed mark stays set, so a later Save tries again.
    if (path.empty() || !platform::write_private_profile_batch(edits, path)) return 0;
    std::lock_guard guard(lock_);
    changed_ = false;
    return 1;
}

// The sensor data belongs to the library file it was read with: a library
// installed later (another machine, another file) is read again.
CToolHeightProbe& GetToolHeightProbe() {
    static CToolHeightProbe probe;
    static std::mutex lock;
    static std::weak_ptr<CToolLibrary> readFrom;
    static std::string readPath;
    std::lock_guard guard(lock);
    const std::shared_ptr<CToolLibrary> library = app_tool_library();
    const std::string path = app_tool_library_path();
    // The weak pointer does not keep a replaced library alive. Once that library is gone it locks
    // to null, so a new one counts as different even at the same address. With no library
    // installed the probe is returned as it is.
    if (library && (library != readFrom.lock() || path != readPath)) {
        probe.Load(*library, path);
        readFrom = library;
        readPath = path;
    }
    return probe;
}
