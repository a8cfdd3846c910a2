/*
 * Loads a production-line file into a window: first the scene objects, then the line's own
 * settings from the same file. LoadCimFile makes the window current, loads the scene and passes
 * the line state through the helpers, which read the log, step, approach point and approach angle
 * keys in that order. A scene that cannot be loaded or a list that is too long ends the load with
 * 0, while a log that cannot be written only switches logging off. The two public parsers split
 * single list items and do not touch the window.
 */
#include "sim3d/line/cim_file.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "platform/files/files.h"
#include "platform/log/safe_format.h"
#include "platform/profile/profile.h"
#include "platform/profile/text_convert.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/line/line_state.h"
#include "sim3d/scene/scene_files.h"

namespace ko3d {
namespace {

using platform::get_private_profile_int;
using platform::get_private_profile_string;

// More items than a line file can sensibly hold are refused as a list that
// cannot be allocated, instead of reading keys without end.
constexpr int kMostListItems = 4096;

// Logging is switched off first and on again only at the very end, so an early return leaves no
// name or flag from the line loaded before.
void open_command_log(SimWindowContext& context, LineState& line, const std::string& path) {
    line.commandLogFile.clear();
    context.logEnabled = 0;
    context.logFile.clear();
    line.commandLog = static_cast<std::int16_t>(get_private_profile_int("LogFile", "MessageToErrorFile", 0, path));
    if (line.commandLog == 0) return;
    const std::string log = get_private_profile_string("LogFile", "ErrorFile", "", path, kMaxPathLength + 1);
    // Named as the line file names it: a Windows path finds its file here too.
    std::FILE* out = log.empty() ? nullptr : std::fopen(platform::resolve_windows_path(log).c_str(), "w");
    // An empty file name takes the same path as a file that cannot be opened: the setting is
    // cleared and the user is told.
    if (!out) {
        line.commandLog = 0;
        ShowSimMessage(4, "Cannot write log file %s", {log});
        return;
    }
    const std::time_t now = std::time(nullptr);
    char when[64] = {};
    // The text from ctime_r ends in a newline, which also ends the header line.
    ctime_r(&now, when);
    std::fprintf(out, "\n %s  File: %s, Time: %s", "CIM Simulation", path.c_str(), when);
    std::fclose(out);
    // The name is kept as the line file spells it, not in its resolved form, so whoever opens it
    // later has to resolve it again.
    line.commandLogFile = log;
    // The command queue appends every line it runs while the window logs.
    context.logEnabled = 1;
    context.logFile = log;
}

float number_key(const char* section, const char* key, const char* fallback, const std::string& path) {
    return static_cast<float>(platform::strtod_c(get_private_profile_string(section, key, fallback, path)));
}

// A missing key gives 2 steps. A 0 is kept as it is; the planners raise renderSteps to at least 1
// before they divide by it.
float steps_key(const char* key, const std::string& path) {
    return static_cast<float>(static_cast<unsigned>(get_private_profile_int("General", key, 2, path)));
}

bool read_above_points(LineState& line, const std::string& path) {
    line.generalApproachHeight = number_key("AbovePoints", "GeneralDeltaAbove", "0.08", path);
    const int count = get_private_profile_int("AbovePoints", "NumItems", 0, path);
    line.abovePoints.clear();
    // An empty list is a success: the general height, 0.08 unless the file sets it, has been read
    // by then.
    if (count <= 0) return true;
    if (count > kMostListItems) {
        ShowSimMessage(5, "Failed to allocate memory to AbovePt.");
        return false;
    }
    line.abovePoints.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Keys count from 1 (Pt1, Pt2 and so on). A gap in the numbering does not end the list but
        // fills its slot with the name TEMP and zero offsets.
        const std::string text = get_private_profile_string("AbovePoints", "Pt" + std::to_string(i + 1),
                                                            "TEMP 0 0 0", path);
        // The result is not checked, so an item with too few numbers still keeps its slot and
        // name.
        ReadApproachPoint(text, line.abovePoints[static_cast<std::size_t>(i)]);
    }
    return true;
}

bool read_approach_angles(LineState& line, const std::string& path) {
    line.generalApproachAngle = number_key("ApproachAngle", "General", "90.0", path);
    const int count = get_private_profile_int("ApproachAngle", "NumItems", 0, path);
    line.approachAngles.clear();
    if (count <= 0) return true;
    if (count > kMostListItems) {
        ShowSimMessage(5, "Failed to allocate memory to Approach.");
        return false;
    }
    line.approachAngles.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string text = get_private_profile_string("ApproachAngle", "Ob" + std::to_string(i + 1), "TEMP", path);
        // Items of this list carry a name only; the angle read above is the one value for the
        // whole list.
        ReadApproachName(text, line.approachAngles[static_cast<std::size_t>(i)].name);
    }
    return true;
}

}  // namespace

void ReadApproachName(const std::string& text, char (&name)[12]) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    std::memset(name, 0, sizeof name);
    // At most 11 bytes are copied into the zeroed array, so the name stays terminated:
    // CONVEYOR_LEFT becomes CONVEYOR_LE. Blank text gives an empty name.
    std::memcpy(name, word.data(), std::min(word.size(), sizeof name - 1));
}

bool ReadApproachPoint(const std::string& text, ApproachPoint& point) {
    ReadApproachName(text, point.name);
    std::istringstream in(text);
    // The full first word is read again here to step over it, because the stored name may have
    // been cut.
    std::string word;
    in >> word;
    for (float& d : point.delta) {
        // The offset is zeroed before its word is read, so the first missing number becomes 0; the
        // ones after it keep what the caller had.
        d = 0;
        if (!(in >> word)) return false;
        d = static_cast<float>(platform::strtod_c(word));
    }
    return true;
}

int LoadCimFile(SimWindowContext& context, const std::string& path) {
    if (path.empty()) return 0;
    // LoadSceneObjects gets only the path, so the window has to be current before the call.
    SetCurrentContext(&context);
    SendLineMessage(&context, platform::format_message("Loading from %s...", {path}));
    if (!LoadSceneObjects(path)) {
        SendLineMessage(&context, platform::format_message("Cannot load %s...", {path}));
        scene_views().beep();
        return 0;
    }
    LineState& line = line_state(context);
    open_command_log(context, line, path);
    line.renderSteps = steps_key("RenderSteps", path);
    line.gripperSteps = steps_key("GripperSteps", path);
    // A refused list comes after the scene, log and step counts have been taken over, and these
    // stay in place although the result is 0.
    if (!read_above_points(line, path)) {
        line.abovePoints.clear();
        return 0;
    }
    if (!read_approach_angles(line, path)) {
        line.approachAngles.clear();
        return 0;
    }
    return 1;
}

}  // namespace ko3d
