/*
 * Builds the new command line from the program file and those saved words that still apply, in
 * their old order. Switch words are judged by survives_restart; of the other words, only the first
 * one that names a machine file can stay.
 */
#include "control/frame/restart_command.h"

#include <cctype>
#include <string_view>

#include "control/services/cmdline/command_line_info.h"
#include "control/services/machine/machine_selection.h"

namespace shell {
namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // The casts matter: toupper is undefined for negative char values, which non-ASCII letters can
    // have.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool survives_restart(std::string_view body, bool keepOffline) {
    if (starts_with_nocase(body, "OFFLINE")) return keepOffline;
    if (starts_with_nocase(body, "DS") || starts_with_nocase(body, "SIMATC")) return true;
    // The parser decides these by their first letter alone.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(body.empty() ? ' ' : body[0])));
    // X needs something after its second character: "X:1" is kept, "X:" is dropped. An empty body
    // became a blank above and matches no letter.
    return letter == 'T' || letter == 'E' || (letter == 'X' && body.size() > 2);
}

}  // namespace

std::string restart_command(const std::string& programFile, const std::vector<std::string>& words, bool keepOffline,
                            bool keepMachineFile) {
    std::string command = programFile;
    bool machineKept = false;
    // The first word is the program itself.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!is_switch_word(word)) {
            if (!keepMachineFile || machineKept || !names_machine_file(word)) continue;
            machineKept = true;
            command += word.find(' ') == std::string::npos ? " " + word : " \"" + word + "\"";
            continue;
        }
        // survives_restart expects the word without its leading switch character, so "-T" is
        // passed as "T".
        if (!survives_restart(std::string_view(word).substr(1), keepOffline)) continue;
        command += ' ';
        command += word;
    }
    return command;
}

}  // namespace shell
