// emuldoc: the emulated Fanuc control's document without windows, on the
// simulation of a machine configuration folder:
//   emuldoc [--config FOLDER] [--emul FOLDER] [--programs] [--blocks FILE]
//           [--keys KEY,KEY,...] [--homed]
// --programs lists the emulation's programs, --blocks prints a file's text
// as the emulation's blocks, --keys plays key ids (1238, or 1228+ / 1228-
// for an axis key's press and release; "idle" is one refresh) and prints
// mode, screen, lamps and alarms after each.
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "control/emulation/core/emul_blocks.h"
#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_headless.h"
#include "control/emulation/core/emul_message_screen.h"
#include "control/emulation/core/emul_programs.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/run/headless_run_host.h"
#include "control/kernel/run/run_host.h"
#include "control/tools/ncrun_machine.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/time/clock.h"

namespace {

constexpr int kExitNormal = 0;
// Also the answer when a file, the emulation folder, the machine or a key fails, not just for a
// bad command line.
constexpr int kExitUsage = 2;
constexpr const char* kSampleMill = EMULDOC_SOURCE_DIR "/data/+SimMill3/#SIM0001";
// Indexed directly by the document's m_nMode, so the order must follow the mode numbers, 0 for MEM
// to 6 for MPG.
constexpr const char* kModeNames[] = {"MEM", "EDIT", "MDI", "HOME", "JOG", "HND", "MPG"};
constexpr int kLampKeys[] = {1201, 1202, 1203, 1204, 1205, 1206, 1207, 1211, 1212, 1213, 1214, 1215, 1216,
                             1217, 1218, 1219, 1220, 1221, 1222, 1223, 1224, 1226, 1228, 1232, 1233, 1234,
                             1235, 1236, 1237, 1238, 1240, 1241, 1242, 1244, 1245, 1246, 1247};

struct Options {
    std::string config = kSampleMill;
    std::string emul = "FANUC21";
    bool programs = false;
    bool homed = false;
    std::string blocksFile;
    std::vector<std::string> keys;
};

const char* usage() {
    return "usage: emuldoc [--config FOLDER] [--emul FOLDER] [--programs] [--blocks FILE]\n"
           "               [--keys KEY,KEY,...] [--homed]\n"
           "  --emul: the emulation's folder of programs and settings, made when missing\n"
           "          (default: FANUC21 in the current folder)\n"
           "  KEY: a key id (1238), an axis key pressed or released (1228+, 1228-), or idle\n";
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    // Empty parts are dropped: "1238,,idle" gives two keys.
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch below and ends in the
        // usage text. A value is taken as it stands, even one that starts with "--", and a
        // repeated option keeps its last value.
        const bool hasValue = i + 1 < argc;
        if (arg == "--config" && hasValue)
            o.config = argv[++i];
        else if (arg == "--emul" && hasValue)
            o.emul = argv[++i];
        else if (arg == "--blocks" && hasValue)
            o.blocksFile = argv[++i];
        else if (arg == "--keys" && hasValue)
            o.keys = split(argv[++i], ',');
        else if (arg == "--programs")
            o.programs = true;
        else if (arg == "--homed")
            o.homed = true;
        else
            return std::nullopt;
    }
    return o;
}

// Only puts the names together; run() creates the folder. The last part of progFolder repeats
// progPath, so change the two together.
emul::EmulPaths paths_in(const std::string& folder) {
    emul::EmulPaths p;
    p.emulFolder = platform::add_trailing_separator(folder);
    p.iniFile = p.emulFolder + "FANUC21.INI";
    p.progPath = "PROGPATH";
    p.progFolder = p.emulFolder + "PROGRAMS/PROGPATH/";
    p.profile = p.emulFolder + "Profile.ini";
    return p;
}

void print_state(const emul::CEmulDoc& doc, const std::string& key) {
    std::printf("%s: mode %s screen %d", key.c_str(), kModeNames[doc.m_nMode], doc.m_nScreen);
    std::printf(" lamps");
    for (int lamp : kLampKeys)
        if (doc.IsLampLit(lamp)) std::printf(" %d", lamp);
    std::printf(" alarms %d\n", doc.m_nAlarmBits);
    for (const std::string& alarm : doc.m_alarms) std::printf("  alarm: %s\n", alarm.c_str());
}

bool play(emul::CEmulDoc& doc, emul::HeadlessEmulHost& host, const std::string& key) {
    if (key == "idle") {
        doc.OnIdleRefresh();
        return true;
    }
    char* end = nullptr;
    const long id = std::strtol(key.c_str(), &end, 10);
    // Accepts digits alone or followed by exactly one sign: "1228+" stops at "+" and passes, while
    // "1228x", "1228+-" and "idle2" are refused before the document sees anything.
    if (end == key.c_str() || (*end && std::strcmp(end, "+") && std::strcmp(end, "-"))) return false;
    // A click reaches the document on release; axis keys also report
    // their press.
    const int key_id = static_cast<int>(id);
    if (*end)
        doc.OnPanelKey(key_id, *end == '+' ? 1 : 0);
    else {
        // A bare id is a whole click, so an axis key gets its press here and then the release that
        // other keys get alone.
        if (doc.MapJogKey(key_id) >= 0) doc.OnPanelKey(key_id, 1);
        doc.OnPanelKey(key_id, 0);
    }
    // A run the key started ends before the next key, as an operator waits.
    for (int i = 0; i < 600 && doc.m_pContext->HasRunFlags(RUN_RUNNING); ++i) host.Wait(50);
    return true;
}

int print_blocks(const std::string& file) {
    std::string text;
    if (!platform::read_file(file, text)) {
        std::fprintf(stderr, "emuldoc: cannot read %s\n", file.c_str());
        return kExitUsage;
    }
    // Every line of the file, blank ones too (they become ";").
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline leaves the CR of a CR LF file on the line, and it would otherwise end up in the
        // block.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    for (const std::string& block : emul::editor_lines_to_blocks(lines, "(;")) std::printf("%s\n", block.c_str());
    return kExitNormal;
}

int run(const Options& o) {
    // Comes first because printing blocks needs neither folder nor machine; the other options then
    // have no effect.
    if (!o.blocksFile.empty()) return print_blocks(o.blocksFile);
    const emul::EmulPaths paths = paths_in(o.emul);
    if (!platform::create_directory_path(paths.progFolder)) {
        std::fprintf(stderr, "emuldoc: Cannot create Fanuc emulator folder! (%s)\n", paths.progFolder.c_str());
        return kExitUsage;
    }
    if (o.programs) {
        for (unsigned n : emul::list_programs(paths.progFolder)) std::printf("O%04u\n", n);
        // The list alone ends the tool without starting a machine; with --keys as well, the keys
        // are played after it.
        if (o.keys.empty()) return kExitNormal;
    }
    // Declared before the machine and the document, so that both are destroyed while the emulated
    // clock is still in place.
    platform::ManualClock clock(platform::now_ms(), true);
    platform::ScopedClock useClock(clock);
    NcrunMachine machine;
    std::string error;
    // Start is tried only after Prepare succeeds, and whichever fails leaves its reason in
    // `error`.
    if (!machine.Prepare(o.config, false, error) || !machine.Start(machine.ControllerType(), error)) {
        std::fprintf(stderr, "emuldoc: %s\n", error.c_str());
        return kExitUsage;
    }
    ControlContext* ctx = machine.Context();
    // Set before the document is created, so that it starts on a machine already homed.
    if (o.homed) ctl_set_run_flags(ctx, RUN_HOMED, 1);
    HeadlessRunHost runHost;
    // The host is a local object registered globally, so it must be unregistered before this
    // function returns. The early returns all lie above this line; a new one below it would leave
    // a dangling pointer.
    run_set_host(&runHost);
    int result = kExitNormal;
    {
        // The inner scope destroys the message screen, the document and its host, in that order,
        // while the run host is still registered.
        emul::HeadlessEmulHost host;
        emul::CEmulDoc doc(paths, ctx, host);
        emul::ScopedEmulationScreen messages(doc);
        doc.OnNewDocument();
        doc.SetScreen(doc.m_nScreen, doc.m_nMode, true);
        doc.OnIdleRefresh();
        print_state(doc, "start");
        for (const std::string& key : o.keys) {
            if (!play(doc, host, key)) {
                std::fprintf(stderr, "emuldoc: not a key: %s\n", key.c_str());
                // Stops at the first bad key, with the earlier ones already played and printed.
                // Leaving by break rather than return keeps the clean-up below.
                result = kExitUsage;
                break;
            }
            doc.OnIdleRefresh();
            print_state(doc, key);
        }
    }
    run_set_host(nullptr);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fputs(usage(), stderr);
        return kExitUsage;
    }
    return run(*options);
}
