/*
 * Each load reads its keys from the given file one by one and falls back to a default where a
 * value is missing or unusable, so a load has no failure to report. Each save turns its values
 * into text, hands them over as a single batch and returns that batch's result. The functions keep
 * no state between calls: the caller passes the file each time and holds the settings. Key names
 * and text forms are shared by each load and save pair, so a change on one side needs the same
 * change on the other.
 */
#include "control/emulation/core/emul_settings.h"

#include <cstdio>

#include "control/emulation/core/emul_text.h"
#include "platform/profile/profile.h"
#include "platform/profile/text_convert.h"

namespace emul {
namespace {

constexpr const char* kGeneral = "GENERAL";
constexpr const char* kProgram = "PROGRAM";
constexpr const char* kHistory = "ALARMHISTORY";
constexpr const char* kGraph = "EmulVerifyCLine";
constexpr int kHistoryKeys = 10;
// One more than there are keys: the last entry is empty after a load and is not written by a save.
constexpr int kHistoryEntries = 11;

// A value outside low..high is replaced by the fallback, not moved to the nearer limit: SCREEN=9
// with the range 0..6 reads as 0, not as 6.
int read_in_range(const char* section, const char* key, int low, int high, int fallback,
                  const std::filesystem::path& file) {
    const int value = platform::get_private_profile_int(section, key, fallback, file);
    return value < low || value > high ? fallback : value;
}

std::string history_key(int n) { return "MSG" + std::to_string(n); }

// The commas are what read_vec3 scans for, so both must keep the same form.
std::string format_vec3(const double v[3]) {
    return platform::format_g(v[0]) + "," + platform::format_g(v[1]) + "," + platform::format_g(v[2]);
}

// Scans into a local array first, so that a text with fewer than three numbers leaves `out` as the
// caller set it: "1,2" gives a count of 2 and nothing is copied.
void read_vec3(const std::filesystem::path& profile, const char* key, double out[3]) {
    const std::string text = platform::get_private_profile_string(kGraph, key, "", profile);
    double values[3] = {0, 0, 0};
    if (std::sscanf(text.c_str(), "%lf,%lf,%lf", &values[0], &values[1], &values[2]) == 3)
        for (int i = 0; i < 3; ++i) out[i] = values[i];
}

// Tests whether a number was found, not the number itself, so a stored 0 is kept and does not turn
// into the fallback.
double read_double(const std::filesystem::path& profile, const char* key, double fallback) {
    const std::string text = platform::get_private_profile_string(kGraph, key, "", profile);
    const auto value = platform::scan_double(text);
    return value ? *value : fallback;
}

}  // namespace

GeneralSettings load_general_settings(const std::filesystem::path& iniFile) {
    GeneralSettings s;
    s.screen = read_in_range(kGeneral, "SCREEN", 0, 6, 0, iniFile);
    s.mode = read_in_range(kGeneral, "MODE", 0, 6, 0, iniFile);
    s.jogSpeed = read_in_range(kGeneral, "JOGSPEED", 0, 4, 0, iniFile);
    s.jogStep = read_in_range(kGeneral, "JOGSTEP", 0, 4, 0, iniFile);
    s.mpgStep = read_in_range(kGeneral, "MPGSTEP", 0, 4, 0, iniFile);
    s.program = read_in_range(kProgram, "NAME", 1, 9999, 1, iniFile);
    return s;
}

// The values are written without a range check; one outside its range comes back as its default at
// the next load.
bool save_general_settings(const GeneralSettings& s, const std::filesystem::path& iniFile) {
    auto edit = [](const char* section, const char* key, int value) {
        return platform::ProfileEdit{section, key, std::to_string(value)};
    };
    return platform::write_private_profile_batch(
        {edit(kGeneral, "SCREEN", s.screen), edit(kGeneral, "MODE", s.mode), edit(kGeneral, "JOGSPEED", s.jogSpeed),
         edit(kGeneral, "JOGSTEP", s.jogStep), edit(kGeneral, "MPGSTEP", s.mpgStep), edit(kProgram, "NAME", s.program)},
        iniFile);
}

int load_colour_scheme(const std::filesystem::path& iniFile) {
    return read_in_range("COLORS", "SCREEN", 0, 1, 0, iniFile);
}

bool save_colour_scheme(int scheme, const std::filesystem::path& iniFile) {
    return platform::write_private_profile_batch({{"COLORS", "SCREEN", std::to_string(scheme == 1 ? 1 : 0)}}, iniFile);
}

// Empty keys are skipped, which closes gaps: with only MSG1 and MSG3 filled, their texts become
// entries 0 and 1, and the next save stores the second one as MSG2.
std::vector<std::string> load_alarm_history(const std::filesystem::path& iniFile) {
    std::vector<std::string> history;
    for (int n = 1; n <= kHistoryKeys; ++n) {
        std::string text = trim_text(platform::get_private_profile_string(kHistory, history_key(n), "", iniFile, 256));
        if (!text.empty()) history.push_back(std::move(text));
    }
    history.resize(kHistoryEntries);
    return history;
}

// All ten keys are written whatever the list's length. Entries missing from a short list go out as
// empty texts, so older messages do not stay behind in the file.
bool save_alarm_history(const std::vector<std::string>& history, const std::filesystem::path& iniFile) {
    std::vector<platform::ProfileEdit> edits;
    for (int i = 0; i < kHistoryKeys; ++i) {
        const std::string text = i < static_cast<int>(history.size()) ? trim_text(history[i]) : std::string();
        edits.push_back({kHistory, history_key(i + 1), text});
    }
    return platform::write_private_profile_batch(edits, iniFile);
}

// Axis and the sequence numbers are taken as stored, without a range check. Max and Min keep the
// zeros of a new GraphSettings when their text does not hold three numbers.
GraphSettings load_graph_settings(const std::filesystem::path& profile) {
    GraphSettings g;
    g.axis = platform::get_private_profile_int(kGraph, "Axis", 0, profile);
    g.rotation = read_double(profile, "Rotation", 0);
    g.tilting = read_double(profile, "Tilting", 0);
    g.scale = read_double(profile, "Scale", 67.2);
    read_vec3(profile, "Max", g.max);
    read_vec3(profile, "Min", g.min);
    g.startSeqNo = platform::get_private_profile_int(kGraph, "StartSeqNo", 0, profile);
    g.endSeqNo = platform::get_private_profile_int(kGraph, "EndSeqNo", 0, profile);
    return g;
}

bool save_graph_settings(const GraphSettings& g, const std::filesystem::path& profile) {
    using platform::format_g;
    return platform::write_private_profile_batch({{kGraph, "Axis", std::to_string(g.axis)},
                                                  {kGraph, "Rotation", format_g(g.rotation)},
                                                  {kGraph, "Tilting", format_g(g.tilting)},
                                                  {kGraph, "Scale", format_g(g.scale)},
                                                  {kGraph, "Max", format_vec3(g.max)},
                                                  {kGraph, "Min", format_vec3(g.min)},
                                                  {kGraph, "StartSeqNo", std::to_string(g.startSeqNo)},
                                                  {kGraph, "EndSeqNo", std::to_string(g.endSeqNo)}},
                                                 profile);
}

}  // namespace emul
