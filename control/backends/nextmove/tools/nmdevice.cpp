// nmdevice: opens and configures the NextMove card of a machine
// configuration folder with the back-end's device object, polls it for a
// while and reports what the device sees.
//
//   nmdevice --config FOLDER [--cycles N] [--dump-detail]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_config_loader.h"
#include "platform/profile/text_convert.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/core/support_utils.h"
#include "platform/log/logger.h"
#include "platform/log/log_sink.h"
#include "platform/log/log_level.h"
#include "platform/time/clock.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: nmdevice --config FOLDER [--cycles N] [--dump-detail]\n");
    return 2;
}

// Log lines go to stderr, which keeps them apart from the report that main prints on stdout.
class StderrSink : public platform::LogSink {
public:
    bool write(const platform::LogEntry& entry) override {
        // The precision limits the print to the entry's own length, so the text need not end in a
        // null character.
        std::fprintf(stderr, "log: %.*s\n", static_cast<int>(entry.text.size()), entry.text.data());
        return true;
    }
};

// The folder must not be empty, since back() is undefined on an empty string; main turns that case
// away first. Paths are built by plain joining, so "mill" has to become "mill/" to give
// "mill/Machine.ini".
void point_settings_at(std::string folder) {
    if (folder.back() != '/') folder += '/';
    app_settings().SetLayerPaths(folder + "Machine.ini", folder + "Machine.cfg");
    MachineFolders folders;
    folders.configFolder = folders.modelFolder = folders.dataFolder = folder;
    // Files that come with the programs (the card firmware the build makes)
    // are found beside them, as the control program and ncrun find them.
    folders.programFolder = get_program_folder();
    app_settings().SetFolders(folders);
}

// Needs point_settings_at to have run, because the values come from the layers set there.
void fill_context(ControlContext& ctx) {
    SettingSectionScope section(DEFAULT_SETTING_SECTION);
    ctx.axisCount = static_cast<uint8_t>(app_settings().GetSettingInt("NumAxes", 3));
    // Four axis states are allocated whatever NumAxes says; with the default of 3 the last one is
    // still there to be indexed.
    ctx.axes = std::make_unique<AxisState[]>(4);
    ctx.spindleSection = app_settings().GetSettingString("SpindleType", "Spindle");
    // The speed limits come from the section that SpindleType names, or from "Spindle" when the
    // setting is missing.
    SettingSectionScope spindle(ctx.spindleSection.c_str());
    ctx.minSpindleSpeed = app_settings().GetSettingDouble("MinSpindleSpeed", 0);
    ctx.maxSpindleSpeed = app_settings().GetSettingDouble("MaxSpindleSpeed", 0);
}

// Lists the numbers of the set bits in rising order: bits 3 and 17 give "3 17". An empty set gives
// "-", so its report line is never left blank.
std::string bits(const BitSet512& set) {
    std::string text;
    for (int n = 0; n < 512; ++n) {
        if (set.Test(n)) text += (text.empty() ? "" : " ") + std::to_string(n);
    }
    return text.empty() ? "-" : text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    int cycles = 10;
    bool detail = false;
    for (int i = 1; i < argc; ++i) {
        // A flag that is last on the line has no value to take; it fails this test, falls through
        // to the final else and ends in the usage text.
        if (!std::strcmp(argv[i], "--config") && i + 1 < argc)
            folder = argv[++i];
        else if (!std::strcmp(argv[i], "--cycles") && i + 1 < argc) {
            if (!platform::read_whole_number(argv[++i], 0, 1000000, cycles)) return usage();
        } else if (!std::strcmp(argv[i], "--dump-detail"))
            detail = true;
        else
            return usage();
    }
    if (folder.empty()) return usage();
    // Settings missing from a folder read as their defaults: a folder that
    // is not there would configure a card nobody described.
    std::error_code error;
    // With the error code argument a path that cannot be examined yields false instead of
    // throwing, and so ends here as well.
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "nmdevice: no machine configuration folder %s\n", folder.c_str());
        return 1;
    }
    platform::program_log().add_sink(std::make_shared<StderrSink>(),
                                     platform::log_level_bit(platform::LOG_VERBOSE) |
                                         platform::log_level_bit(platform::LOG_WARNING) |
                                         platform::log_level_bit(platform::LOG_ERROR));
    point_settings_at(folder);
    ControlContext ctx;
    fill_context(ctx);
    // The device is given the address of ctx, so ctx is declared first and outlives it.
    nextmove::CNM device(&ctx);
    // Setup takes two passes: this one opens the card, load_nm_config then fills in the device's
    // configuration, and the second call configures the card from it.
    if (!device.Initialize(true)) {
        std::fprintf(stderr, "nmdevice: the card could not be opened\n");
        return 1;
    }
    nextmove::load_nm_config(&ctx, device);
    if (!device.Initialize(false)) {
        std::fprintf(stderr, "nmdevice: the card could not be configured\n");
        return 1;
    }
    // The default 10 cycles sleep 200 ms in all; 0 cycles skips polling, and the report then shows
    // the state as configuration left it.
    for (int i = 0; i < cycles; ++i) {
        device.PollCycle();
        platform::sleep_ms(20);
    }
    std::printf("firmware downloaded: %s\n", device.FirmwareDownloaded() ? "yes" : "no");
    std::printf("homed: %s\n", device.IsHomed() ? "yes" : "no");
    std::printf("faults: 0x%X\n", device.FaultFlags());
    std::printf("status bits: %s\n", bits(device.StatusImage()).c_str());
    std::printf("outputs: %s\n", bits(device.OutputImage()).c_str());
    // The map's entries share one line, which the newline at the start of the next print ends.
    std::printf("axis map:");
    for (int i = 0; i < nextmove::kCardAxes; ++i) std::printf(" %d", device.AxisMap()[i]);
    std::printf("\ninput timers: %zu\n", device.InputTimerCount());
    if (detail) device.DumpDebugDetail();
    // Faults or an unhomed card are only reported and still exit with 0; 1 means the folder or the
    // card failed, 2 a bad command line.
    return 0;
}
