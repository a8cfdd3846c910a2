#pragma once
// The emulated control's settings file FANUC21.INI ([GENERAL], [PROGRAM],
// [ALARMHISTORY]) and its profile section "EmulVerifyCLine" (the GRAPH
// screen's settings). Values outside their ranges read as their defaults.

#include <filesystem>
#include <string>
#include <vector>

namespace emul {

struct GeneralSettings {
    int screen = 0;    // 0..6
    int mode = 0;      // 0..6
    int jogSpeed = 0;  // 0..4
    int jogStep = 0;   // 0..4
    int mpgStep = 0;   // 0..4
    int program = 1;   // 1..9999
};

GeneralSettings load_general_settings(const std::filesystem::path& iniFile);
// Writes [GENERAL] and [PROGRAM] NAME in one atomic save; PATH stays.
bool save_general_settings(const GeneralSettings& settings, const std::filesystem::path& iniFile);

// The alarm history as loaded: the non-empty MSG1..MSG10 in key order,
// trimmed, then empty entries up to 11.
std::vector<std::string> load_alarm_history(const std::filesystem::path& iniFile);
// Entries 0..9, trimmed, to MSG1..MSG10.
bool save_alarm_history(const std::vector<std::string>& history, const std::filesystem::path& iniFile);

// [COLORS] SCREEN: the CRT's colour scheme, 0 "Old Style" or 1 "New
// Style"; any other stored value reads as 0.
int load_colour_scheme(const std::filesystem::path& iniFile);
bool save_colour_scheme(int scheme, const std::filesystem::path& iniFile);

struct GraphSettings {
    int axis = 0;
    double rotation = 0, tilting = 0, scale = 67.2;
    double max[3] = {0, 0, 0}, min[3] = {0, 0, 0};
    int startSeqNo = 0, endSeqNo = 0;
};

GraphSettings load_graph_settings(const std::filesystem::path& profile);
bool save_graph_settings(const GraphSettings& settings, const std::filesystem::path& profile);

}  // namespace emul
