/*
 * Turns the command line into a CdwriteOptions in one pass over argv and then checks that an
 * action and, where needed, a folder were given. The first mistake ends the parse with a message
 * in `error` and no options. Options may come in any order; a repeated one replaces the earlier
 * value, and the last action given wins.
 */
#include "Kitwright/cdwriter/tools/cdwrite_options.h"

#include <cstdlib>

namespace cdw {

const char* const kCdwriteUsage =
    "usage: cdwrite --list [--simulated]\n"
    "       cdwrite --image FILE [--volume NAME] [--boot FLOPPY] FOLDER\n"
    "       cdwrite --burn [--drive N] [--simulated [--dump FILE]] [--close-disc] [--test]\n"
    "               [--volume NAME] [--boot FLOPPY] FOLDER\n";

std::optional<CdwriteOptions> parse_cdwrite_options(int argc, char** argv, std::string& error) {
    CdwriteOptions options;
    bool action_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next word and moves the loop's index past it, so that word is not parsed as an
        // option itself: "--volume --test" names the volume "--test".
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--list") {
            options.action = CdwriteOptions::Action::list;
            action_given = true;
        } else if (arg == "--burn") {
            options.action = CdwriteOptions::Action::burn;
            action_given = true;
        } else if (arg == "--image") {
            auto v = value();
            if (!v) return std::nullopt;
            options.image = *v;
            options.action = CdwriteOptions::Action::image;
            action_given = true;
        } else if (arg == "--simulated") {
            options.simulated = true;
        } else if (arg == "--close-disc") {
            options.close_disc = true;
        } else if (arg == "--test") {
            options.test_write = true;
        } else if (arg == "--drive" || arg == "--volume" || arg == "--dump" || arg == "--boot") {
            auto v = value();
            if (!v) return std::nullopt;
            if (arg == "--drive") {
                char* end = nullptr;
                long n = std::strtol(v->c_str(), &end, 10);
                // strtol leaves `end` at the first character it can't use, so "3x" is refused. A
                // number too large for long is clamped and fails the range test, which comes
                // before the cast to int.
                if (*end || n < 0 || n > 25) {
                    error = "--drive takes a drive number from 0 to 25";
                    return std::nullopt;
                }
                options.drive = static_cast<int>(n);
            } else if (arg == "--volume") {
                options.volume = *v;
            } else if (arg == "--dump") {
                options.dump = *v;
            } else {
                options.boot = *v;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            // Comes after all known options. A folder whose name starts with a dash has to be
            // written as "./-name".
            error = "unknown option " + arg;
            return std::nullopt;
        } else if (options.folder.empty()) {
            options.folder = arg;
        } else {
            error = "only one folder can be written";
            return std::nullopt;
        }
    }
    if (!action_given) {
        error = "say --list, --image FILE or --burn";
        return std::nullopt;
    }
    // --list needs no folder; the two writing actions do.
    if (options.action != CdwriteOptions::Action::list && options.folder.empty()) {
        error = "name the folder to write";
        return std::nullopt;
    }
    return options;
}

}  // namespace cdw
