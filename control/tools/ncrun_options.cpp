/*
 * Turns ncrun's arguments into an NcrunOptions in one pass from left to right, and holds the usage
 * text printed when that fails. Checks on a single option are made as it is read; those that need
 * the whole command line, a program being given and --speed going with --controller, wait until
 * the loop is over, so the options may come in any order. The first fault ends the parse with its
 * reason in the error string.
 */
#include "control/tools/ncrun_options.h"

#include "platform/time/scaled_clock.h"

// The exit statuses in the last lines repeat kExitNormal, kExitStopped and kExitUsage of
// ncrun_main.cpp, and the limit of 1000 is also in the --speed error below; change them together.
const char* ncrun_usage() {
    return "usage: ncrun [--config FOLDER] [--controller [--speed FACTOR]] [--estimate] [--trace] [--moves]\n"
           "             [--record FILE]\n"
           "             PROGRAM\n"
           "  Runs PROGRAM as a verify run on the simulated machine of FOLDER\n"
           "  (default: the sample mill) with sub-programs enabled.\n"
           "  --trace     prints \"LINE\" and the axes in the machine's order (X Y Z [A]\n"
           "              on a mill, Z X on a lathe) for every line after which the\n"
           "              machine stands somewhere new (machine position, inches)\n"
           "  --moves     as --trace, and first \"LINE KIND\" and the axes for every\n"
           "              move as it starts (KIND: G0 rapid, G1 feed, TH thread pass,\n"
           "              G2/G3 arc), the axes it leaves alone at their last value\n"
           "  --estimate  prints the run-time estimate (after the run itself with\n"
           "              --controller or --trace)\n"
           "  --record    writes the run's moves and tools as a verification\n"
           "              recording to FILE (see verifyncp)\n"
           "  --controller runs PROGRAM (taken as homed) instead of verifying it,\n"
           "              on the back-end of the folder's ControllerType (a\n"
           "              NextMove machine needs its card, nmcard, running; a\n"
           "              networked one its controller, netctl --mill);\n"
           "              --trace then prints the positions read back from it,\n"
           "              sending one command at a time so each is read at rest;\n"
           "              with a tool changer its stations and the spindle's\n"
           "              tool are printed at the end\n"
           "  --speed     with --controller, runs the program's time FACTOR times\n"
           "              faster than real time (at most 1000): for a simulated\n"
           "              card in ncrun, or a simulated controller or card started\n"
           "              with the same --speed\n"
           "  The stop text comes last; exit status 0 for \"Normal Program Stop\",\n"
           "  1 for any other stop, 2 for bad arguments or configuration.\n";
}

// Expects the arguments without the program's own name, as main passes them. An option given twice
// keeps its last value, while a second PROGRAM is refused.
std::optional<NcrunOptions> parse_ncrun_options(const std::vector<std::string>& args, std::string& error) {
    NcrunOptions options;
    bool haveProgram = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--estimate") {
            options.estimate = true;
        } else if (arg == "--controller") {
            options.controller = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--moves") {
            // Moves need the trace as well: NcrunHost::InstallRecordingHooks returns before it
            // hooks the moves when the trace is off.
            options.trace = options.moves = true;
        } else if (arg == "--record") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--record needs a file";
                return std::nullopt;
            }
            options.recordFile = args[++i];
        } else if (arg == "--speed") {
            // Zero stands for both failures, no argument after --speed and a factor that
            // parse_speed_factor turns into 0, so one message serves them.
            options.speed = i + 1 < args.size() ? platform::parse_speed_factor(args[i + 1].c_str()) : 0;
            if (options.speed == 0) {
                error = "--speed needs a factor above 0, at most 1000";
                return std::nullopt;
            }
            ++i;
        } else if (arg == "--config") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--config needs a folder";
                return std::nullopt;
            }
            options.configFolder = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to count as an option and is taken as the program's name.
            error = "unknown option " + arg;
            return std::nullopt;
        } else if (haveProgram) {
            error = "only one PROGRAM may be given";
            return std::nullopt;
        } else {
            options.program = arg;
            haveProgram = true;
        }
    }
    if (!haveProgram) {
        error = "no PROGRAM given";
        return std::nullopt;
    }
    // Compares the value, not whether the option was given: "--speed 1" without --controller
    // passes, as it asks for nothing beyond the default.
    if (options.speed != 1.0 && !options.controller) {
        error = "--speed applies to a run on the controller (--controller)";
        return std::nullopt;
    }
    return options;
}
