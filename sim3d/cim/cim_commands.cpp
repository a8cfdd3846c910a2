/*
 * Turns one text line from the host into a call on the production line's machines, palettes,
 * robots or objects. The line is scanned with a general pattern, its device and place are
 * redirected if it has five fields, and the rows of run_table are then tried by word and field
 * count. Rows that carry a name or a path scan the text again with a pattern of their own. A
 * result of -1 hands the untouched text to the scene commands, -2 answers that it cannot be
 * processed, and 0 or more is the handler's own result.
 */
#include "sim3d/cim/cim_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/profile/profile.h"
#include "platform/time/clock.h"
#include "sim3d/cim/cim_machines.h"
#include "sim3d/cim/cim_objects.h"
#include "sim3d/cim/cim_processes.h"
#include "sim3d/cim/cim_palettes.h"
#include "sim3d/cim/cim_scan.h"
#include "sim3d/cim/cim_transfers.h"
#include "sim3d/engine/command_words.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/line/cim_speed.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_objects_api.h"

namespace ko3d {
namespace {

constexpr const char* kFirstPattern = "%s %d %d %d %d %d %d ";
constexpr int kOpenWaitMs = 100;

// A scanned line over text it does not own, so the caller's buffer must outlive it. The field
// count includes the word: "MOVE 1 2 3 4" has count 5 and its numbers are n(0) to n(3). A number
// that was not read comes back as 0, while word() needs a count of at least one.
struct Line {
    std::string_view text;
    CimFields fields;
    int n(int i) const { return i < static_cast<int>(fields.numbers.size()) ? fields.numbers[static_cast<std::size_t>(i)] : 0; }
    const std::string& word() const { return fields.words.front(); }
};

// The text between the first and the second double quote; false without both.
bool quoted_path(std::string_view text, std::string& path) {
    const std::size_t open = text.find('"');
    if (open == std::string_view::npos) return false;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    path = std::string(text.substr(open + 1, close - open - 1));
    return true;
}

int echo(SimWindowContext& context, const Line& line) {
    // The host gets the text as it came in, so a redirected device still shows its original
    // number.
    SendLineMessage(&context, line.text);
    return 1;
}

int open_command() {
    // The wait blocks the caller and starts at a factor of 20; at 19 or less OPEN returns at once.
    if (CimSpeedFactor() > 19) platform::sleep_ms(kOpenWaitMs);
    return 0;
}

// A path command after its own parse; -1 to go on down the table.
int path_command(SimWindowContext& context, Line& line, bool replace) {
    line.fields = ScanCimLine(line.text, replace ? "%s %d %d %d %d %s" : "%s %d %d %d %s");
    // The references below index the numbers directly, so a short line has to leave before them.
    if (line.fields.numbers.size() < (replace ? 4u : 3u)) return -1;
    int& device = line.fields.numbers[replace ? 2 : 1];
    int& place = line.fields.numbers[replace ? 3 : 2];
    ApplyRedirect(context, device, place);
    if (line.fields.count < (replace ? 6 : 5)) return -1;
    std::string path;
    // The scan only proves that some text follows the numbers. The path itself is cut from between
    // the quotes, which keeps its spaces; without both quotes the line is taken with 0 and no
    // echo.
    if (!quoted_path(line.text, path)) return 0;
    if (path.size() > kCimWordLimit) return -2;
    echo(context, line);
    if (replace) return CimReplace(context, Replacement::path, line.n(0), line.n(1), path, device, place);
    return CimCreateFromModel(context, line.n(0), path, device, place, true);
}

// -1: no row took the line; -2: no command (a field too long for its
// buffer, or a speed word with the wrong count).
int run_table(SimWindowContext& context, Line& line) {
    // A copy, because the rows that scan again replace line.fields and the word stored in it.
    const std::string w = line.word();
    const int count = line.fields.count;
    auto n = [&](int i) { return line.n(i); };
    if (w == "OPEN") return open_command();
    // In these rows the comma runs the echo first and returns the handler's result, so the host
    // sees the line before anything the handler sends.
    if (count == 4 && w == "RELEASE") return echo(context, line), CimReleasePalette(context, n(0), n(1), n(2));
    if (count == 4 && w == "PASS") return echo(context, line), CimPassPalette(context, n(0), n(1), n(2));
    if (count == 4 && w == "STOP") return echo(context, line), CimStopPalette(context, n(0), n(1), n(2));
    if (count == 5 && (w == "MOVE" || w == "DEMO_MOVE"))
        return echo(context, line), CimTransfer(context, n(0), n(1), n(2), n(3), true);
    if (count == 5 && w == "CLOSE") return echo(context, line), CimTransfer(context, n(0), n(1), n(2), n(3), false);
    if (count == 5 && w == "SETPOS") return echo(context, line), CimSetRobotPos(context, n(0), n(1), n(2), n(3));
    if (count == 3 && w == "ROTATE") return echo(context, line), CimRotateRobot(context, n(0), n(1));
    if (count == 5 && w == "CREATE") return echo(context, line), CimCreate(context, n(0), n(1), n(2), n(3));
    if (count == 2 && w == "DELETE") return echo(context, line), CimDelete(context, n(0));
    if (w == "DELETETYPE") {
        // The general pattern expects a number after the word and stops at a type name, hence the
        // second scan. With another count the line drops through to the scene commands.
        line.fields = ScanCimLine(line.text, "%s %s ");
        if (line.fields.overlong) return -2;
        if (line.fields.count == 2) return echo(context, line), CimDeleteType(context, line.fields.words[1]);
    }
    if (line.fields.count == 3 && w == "RENAME") return echo(context, line), CimRename(context, n(0), n(1));
    if (w == "RENAMEEXT") {
        // Numbers are stored apart from words, so n(2) and n(3) are the two after the name. This
        // scan also replaces any numbers ProcessCimCommand redirected, so here they are passed on
        // as written.
        line.fields = ScanCimLine(line.text, "%s %d %d %s %d %d ");
        if (line.fields.overlong) return -2;
        if (line.fields.count == 6)
            return echo(context, line), CimReplace(context, Replacement::kind2, n(0), n(1), "", n(2), n(3));
    }
    const int c = line.fields.count;
    if (c == 3 && w == "ERROR") return echo(context, line), CimSetErrorStatus(context, n(0), n(1));
    if (c == 2 && (w == "START" || w == "END")) return echo(context, line), CimStartMachine(context, n(0), w == "START");
    if (c == 4 && (w == "START" || w == "END"))
        return echo(context, line), CimStartProcess(context, n(0), n(1), n(2), w == "START");
    if (c == 3 && w == "SETSPEED") {
        echo(context, line);
        // The speed is set before the palette period is scaled, and the result is kept so that the
        // host's answer depends on CimSetSpeed alone.
        const int result = CimSetSpeed(context, n(0), n(1));
        ScalePalettePeriod(context, n(1));
        return result;
    }
    if (c == 2 && w == "GETSPEED") {
        echo(context, line);
        const int result = CimGetSpeed(context, n(0));
        // The period follows the speed stored in the scene file, or 1 if there is none, not the
        // result of CimGetSpeed.
        ScalePalettePeriod(context, platform::get_private_profile_int("General", "Speed", 1, context.sceneFile));
        return result;
    }
    if (w == "CIMRESET") return CimReset(context);
    if (c == 3 && w == "SETPARTCOLOR") return echo(context, line), SimSetPartColor(n(0), n(1));
    if (w == "REPLACE") {
        line.fields = ScanCimLine(line.text, "%s %d %d %s %d %d ");
        if (line.fields.overlong) return -2;
        if (line.fields.count == 6)
            return echo(context, line),
                   CimReplace(context, Replacement::model, n(0), n(1), line.fields.words[1] + ".rwx", n(2), n(3));
    }
    if (w == "CREATEEXT") {
        line.fields = ScanCimLine(line.text, "%s %d %s %d %d ");
        if (line.fields.overlong) return -2;
        if (line.fields.count == 5)
            return echo(context, line), CimCreateFromModel(context, n(0), line.fields.words[1] + ".rwx", n(1), n(2));
    }
    if (w == "CREATEOBJPATH") return path_command(context, line, false);
    if (w == "REPLACEOBJPATH") return path_command(context, line, true);
    // With another field count the speed words are no command at all: the
    // scene words would hand them to the line's own speed handler, which
    // takes any count, so they are answered as unknown here.
    if (w == "SETSPEED" || w == "GETSPEED") return -2;
    return -1;
}

}  // namespace

void ApplyRedirect(SimWindowContext& context, int& device, int& place) {
    if (device <= 200) return;
    const std::string mapped =
        platform::get_private_profile_string("Redirect", std::to_string(device), "0 0", context.sceneFile);
    int d = 0, p = 0;
    // The default "0 0" fails this test, so a device without an entry goes on to the fallback
    // below. A mapped target counts only if it exists and is a PNEUST.
    if (std::sscanf(mapped.c_str(), "%d %d", &d, &p) == 2 && d != 0 && p != 0) {
        const koObjectData* r = ObjectRecord(FindLineObject(context, d));
        if (r && std::strncmp(r->type, "PNEUST", sizeof r->type) == 0) {
            device = d;
            place = p;
            return;
        }
    }
    // With no object 203 on the line, device 203 becomes 3 and keeps its place; if 203 exists, it
    // stays.
    if (!FindLineObject(context, device)) device -= 200;
}

int ProcessCimCommand(SimWindowContext& context, std::string_view text) {
    Line line{text, ScanCimLine(text, kFirstPattern)};
    if (line.fields.count == 0) return ProcessSceneCommand(context, text);
    // A word longer than its buffer is no command of the line.
    if (line.fields.overlong) return SendCannotProcess(&context, text), 0;
    // In "MOVE 1 2 203 1" these are 203 and 1. The step goes by count alone, so it also reaches
    // the other five-field words, such as SETPOS and CREATE.
    if (line.fields.count == 5) ApplyRedirect(context, line.fields.numbers[2], line.fields.numbers[3]);
    const int result = run_table(context, line);
    if (result == -2) return SendCannotProcess(&context, text), 0;
    // A handler's 0 still means the line was taken; passing it on would run it a second time as a
    // scene command.
    return result >= 0 ? result : ProcessSceneCommand(context, text);
}

}  // namespace ko3d
