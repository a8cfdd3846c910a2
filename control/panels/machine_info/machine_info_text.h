#pragma once
// The texts of the machine information view's cells, rows and program lines.

#include <array>
#include <functional>
#include <string>

struct ControlContext;

inline constexpr int kInfoCells = 8;
inline constexpr int kInfoCellChars = 16;
inline constexpr unsigned IDS_MACHINE_INFO_LABELS = 2243;  // "Tool,TDiam,Feed,Spindle,Pass,Coord,Block,Parts"
inline constexpr unsigned IDS_RAPID = 2000;                // "*RAPID*"
inline constexpr unsigned IDS_WORK = 2022;                 // "Work"
inline constexpr unsigned IDS_MACHINE_INFO = 3200;         // "Machine Info"
inline constexpr const char* kInvalidLabels = "Invalid MachineInfo Desc Rsrc";

// What the pointer is over, as the command whose "prompt\ntip" string
// explains it: the cells in cell order, the time row, the program lines and
// the rest of the view.
inline constexpr unsigned kCellCommands[kInfoCells] = {32835, 32836, 32837, 32838, 32839, 32843, 32840, 32841};
inline constexpr unsigned kTimeRowCommand = 32844;
inline constexpr unsigned kProgramLinesCommand = 32842;
inline constexpr unsigned kInfoViewCommand = 32850;

// The main window's commands on the machine information bar, offered by the
// view's right-button menu.
inline constexpr unsigned kHideInfoCommand = 32874;
inline constexpr unsigned kDockableInfoCommand = 32885;
inline constexpr const char* kInfoMenuSection = "MachineInfoMenu";

enum InfoCell : int {
    CELL_TOOL = 0,
    CELL_DIAMETER,
    CELL_FEED,
    CELL_SPINDLE,
    CELL_PASS,
    CELL_COORD,
    CELL_BLOCK,
    CELL_PARTS,
};

void register_machine_info_strings();

// What an edition shows differently: the string of its column titles and
// the second cell after a tool change (the lathe names the tool's reference
// point where the mill shows its diameter). Installed at start-up.
struct MachineInfoEdition {
    unsigned labelsId = IDS_MACHINE_INFO_LABELS;
    std::function<std::string(ControlContext* ctx, int tool)> toolCell;
};
void set_machine_info_edition(MachineInfoEdition edition);
const MachineInfoEdition& machine_info_edition();

// Splits the comma list into eight labels; each missing one shows the
// message, and the names start again from the first after it.
std::array<std::string, kInfoCells> split_info_labels(const std::string& list);

// At most 16 characters.
std::string cell_text(const std::string& text);
std::string tool_text(int tool);
std::string diameter_text(double diameter, bool metric);
std::string pass_text(int pass, bool inSubprogram);
std::string block_text(int line, int lineCount);
std::string parts_text(int parts);
// `rapidText` is the translated "*RAPID*".
std::string feed_text(double feed, int rapid, const std::string& rapidText);
std::string spindle_text(double speed);
// `workText` is the translated "Work".
std::string coord_text(int system, const std::string& workText);
// The time row: part time, and the total time once a part is finished.
std::string time_text(int partSeconds, int totalSeconds, int parts, const std::string& partLabel,
                      const std::string& totalLabel);
// A program line as shown: "%5ld %s" with tabs made blanks.
std::string program_line_text(int index, const std::string& line);
