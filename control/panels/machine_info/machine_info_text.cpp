/*
 * Turns the numbers of a running program into the short strings the view paints, and registers the
 * titles and prompts that go with them. The formatting functions keep no state of their own. What
 * is shared is the installed edition and the string table, so an edition has to be in place before
 * a view is built: the view reads its column titles once, in its constructor.
 */
#include "control/panels/machine_info/machine_info_text.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/number_text.h"
#include "control/services/common/string_table.h"

namespace {

template <typename... Args>
std::string format(const char* fmt, Args... args) {
    // The result is cut to 127 characters and the terminator, so text of any length has to be
    // joined outside this call.
    char text[128];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

MachineInfoEdition& edition_slot() {
    static MachineInfoEdition edition;
    return edition;
}

}  // namespace

void set_machine_info_edition(MachineInfoEdition edition) { edition_slot() = std::move(edition); }
const MachineInfoEdition& machine_info_edition() { return edition_slot(); }

void register_machine_info_strings() {
    static std::once_flag once;
    // The view and its bar both come through here, and only the first call adds anything. An
    // edition's own prompts must be in the table before that call to be kept.
    std::call_once(once, [] {
        shell::add_res_strings({
            {IDS_MACHINE_INFO_LABELS, "Tool,TDiam,Feed,Spindle,Pass,Coord,Block,Parts"},
            {IDS_RAPID, "*RAPID*"},
            {IDS_WORK, "Work"},
            {IDS_MACHINE_INFO, "Machine Info"},
        });
        // An edition may explain its cells in its own words: those are kept.
        static constexpr shell::ResString kPrompts[] = {
            {kCellCommands[CELL_TOOL], "The tool in the spindle\nCurrent Tool"},
            {kCellCommands[CELL_DIAMETER], "The diameter of the tool in the spindle\nTool Diameter"},
            {kCellCommands[CELL_FEED], "The feed rate in effect\nFeed Rate"},
            {kCellCommands[CELL_SPINDLE], "The spindle speed in effect\nSpindle Speed"},
            {kCellCommands[CELL_PASS], "The pass of the program; * inside a sub-program\nPass"},
            {kCellCommands[CELL_COORD], "The work coordinate system in effect\nCoordinate System"},
            {kCellCommands[CELL_BLOCK], "The line being run out of the program's lines\nBlock"},
            {kCellCommands[CELL_PARTS], "The parts made in this run\nParts"},
            {kTimeRowCommand, "The time of the current part and of the whole run\nRun Time"},
            {kProgramLinesCommand, "The program lines around the one being run\nProgram Lines"},
            {kInfoViewCommand, "The state of the running program\nMachine Info"},
        };
        for (const shell::ResString& prompt : kPrompts)
            if (!shell::has_res_string(prompt.id)) shell::add_res_strings({prompt});
    });
}

// Empty names are dropped, so "A,,B" gives A and B. The list "A,B,C" fills the labels with A, B,
// C, the message, A, B, C, the message. An empty list gives the message eight times, and names
// after the eighth are ignored.
std::array<std::string, kInfoCells> split_info_labels(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        const std::size_t end = comma == std::string::npos ? list.size() : comma;
        if (end > start) names.push_back(list.substr(start, end - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::array<std::string, kInfoCells> labels;
    std::size_t next = 0;
    for (std::string& label : labels) {
        if (next < names.size()) {
            label = names[next++];
        } else {
            label = kInvalidLabels;
            next = 0;
        }
    }
    return labels;
}

std::string cell_text(const std::string& text) { return text.substr(0, kInfoCellChars); }
std::string tool_text(int tool) { return format("%02d", tool); }
// The diameter comes in inches: 0.5 is shown as 12.7 when `metric` is set.
std::string diameter_text(double diameter, bool metric) { return readable_number(metric ? diameter * 25.4 : diameter); }
std::string pass_text(int pass, bool inSubprogram) { return (inSubprogram ? "*" : "") + format("%03d", pass); }
std::string block_text(int line, int lineCount) {
    // A run that ended leaves the line past its last one (an MDI block ends
    // on line 2 of 1): the block shown is the last one run.
    const long shown = lineCount > 0 ? std::min<long>(line + 1L, lineCount) : line + 1L;
    return format("%ld of %ld", shown, static_cast<long>(lineCount));
}
std::string parts_text(int parts) { return parts > 0 ? format("%d", parts) : std::string(" "); }
std::string feed_text(double feed, int rapid, const std::string& rapidText) {
    // The number is padded on the right to seven characters: 12.5 becomes "12.50" and two blanks.
    return rapid ? rapidText : format("%-7.2lf", feed);
}
std::string spindle_text(double speed) { return format("%-5.1lf", speed); }

std::string time_text(int partSeconds, int totalSeconds, int parts, const std::string& partLabel,
                      const std::string& totalLabel) {
    // Part minutes are not carried into hours: 3700 seconds show as 61:40, while a total of 3725
    // shows as 01:02:05.
    const int pm = partSeconds / 60, ps = partSeconds % 60;
    if (parts <= 0) return format("%s %02d:%02d", partLabel.c_str(), pm, ps);
    const int th = totalSeconds / 3600, tm = (totalSeconds / 60) % 60, ts = totalSeconds % 60;
    return format("%s %02d:%02d : %s %02d:%02d:%02d", partLabel.c_str(), pm, ps, totalLabel.c_str(), th, tm, ts);
}

std::string program_line_text(int index, const std::string& line) {
    std::string text = line;
    std::replace(text.begin(), text.end(), '\t', ' ');
    // Only the number goes through format(), so a long program line is not cut. Index 0 is shown
    // as 1.
    return format("%5ld ", static_cast<long>(index) + 1) + text;
}

std::string coord_text(int system, const std::string& workText) {
    // The named systems are looked up from zero: system 1 asks for name 0.
    return system == 0 ? workText : ctl_coord_system_name(system - 1);
}
