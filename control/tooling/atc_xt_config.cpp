// The turret's ATC.CFG: one value a line after a "{" line, each taken from
// the text after the line's ":"; written byte for byte as the changer always
// wrote it, tabs included and without a line end after the closing "}".
#include <cstdio>
#include <memory>
#include <string>

#include "control/kernel/core/support_utils.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/atc_xt.h"
#include "platform/files/files.h"

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The uint16_t and int8_t settings promote to int on their way through the variadic call, which is
// why %d fits them. Text beyond 127 characters is cut.
template <class... Args>
std::string line(const char* format, Args... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Consumes the title and the brace line, leaving the file at the first value; false if the file
// ends before a brace.
bool skip_to_brace(std::FILE* file) {
    char text[128];
    while (std::fgets(text, sizeof text, file))
        if (text[0] == '{') return true;
    return false;
}

}  // namespace

int CAtcXT::PersistConfig(int save) { return save ? SaveConfig() : LoadConfig(); }

// LoadConfig reads by position, so the order here must stay the same as there: DZ stands after the
// station offsets, then the kind's extra line, then the brace.
int CAtcXT::SaveConfig() {
    std::string text = "Settings for Automatic Tool Changer\n{\n";
    text += line("X:\t\t\t%g\n", stationRef[0]);
    text += line("Y:\t\t\t%g\n", stationRef[1]);
    text += line("Z:\t\t\t%g\n", stationRef[2]);
    text +=
        line("KP:\t\t\t%d\n", kp) + line("KI:\t\t\t%d\n", ki) + line("KD:\t\t\t%d\n", kd) + line("IL:\t\t\t%d\n", il);
    text += line("VEL:\t\t\t%d\n", vel) + line("ACC:\t\t\t%d\n", acc);
    text += line("OriginOffset:\t\t%d\n", originOffset) + line("Flags:\t\t\t%d\n", flags);
    for (int station = 0; station < stationCount; ++station)
        text += line("StnOff%d:\t\t%d\n", station + 1, stationOffsets[station]);
    text += line("DZ:\t\t\t\t%g\n", stationRef[3]);
    PersistExtra(nullptr, 1, &text);
    text += "}";
    // A nonzero result from the write is the failure case.
    if (platform::atomic_write_file(GetConfigFile(), text)) {
        atc_message(IDS_ATC_CFG_OPEN_FAILED);
        return 0;
    }
    return 1;
}

int CAtcXT::LoadConfig() {
    File file(std::fopen(GetConfigFile().c_str(), "r"), &std::fclose);
    if (!file) {
        atc_message(IDS_ATC_CFG_OPEN_FAILED);
        return 0;
    }
    std::FILE* f = file.get();
    if (!skip_to_brace(f)) return 0;
    for (int i = 0; i < 3; ++i) stationRef[i] = read_field_double(f);
    kp = static_cast<uint16_t>(read_field_long(f));
    ki = static_cast<uint16_t>(read_field_long(f));
    kd = static_cast<uint16_t>(read_field_long(f));
    il = static_cast<uint16_t>(read_field_long(f));
    vel = static_cast<int32_t>(read_field_long(f));
    acc = static_cast<int32_t>(read_field_long(f));
    originOffset = static_cast<uint16_t>(read_field_long(f));
    flags = static_cast<uint16_t>(read_field_long(f));
    // A word without bit 0x4000 is replaced whole: 0x3000 and 0 both become 0x7000. That default
    // includes kFlagsSkipUnload, so the tool change then leaves out steps 18 and 19.
    if (!(flags & kFlagsRequired)) flags = 0x7000;
    // The kind's stationCount sets how many lines are read, 20 or 12; a file with a different
    // number shifts the fields after them.
    for (int station = 0; station < stationCount; ++station)
        stationOffsets[station] = static_cast<int8_t>(read_field_long(f));
    stationRef[3] = read_field_double(f);
    PersistExtra(f, 0, nullptr);
    char last[128];
    // The closing brace must be the next line, which catches a file with too many or too few
    // values. The fields are already overwritten by then, so a 0 from here means they must not be
    // used; Initialise stops on it.
    if (!std::fgets(last, sizeof last, f) || last[0] != '}') {
        atc_message(IDS_ATC_CFG_INVALID);
        return 0;
    }
    return 1;
}

int CAtcXT::PersistExtra(std::FILE*, int, std::string*) { return 1; }

// Saving passes no file and loading passes no text, so each branch may touch only its own
// argument.
int CAtcXT45K::PersistExtra(std::FILE* file, int save, std::string* text) {
    if (save)
        *text += line("ZRemove:\t\t\t%g\n", zRemove);
    else
        zRemove = read_field_double(file);
    return 1;
}
