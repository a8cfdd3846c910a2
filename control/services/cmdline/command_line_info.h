#pragma once
// The parsed command line of the control program.
//
//   -M:model -C:configuration   activate that machine (a '#' in the
//                               configuration stands for a blank)
//   -L:file   open a workspace   -X:name  open an emulator ("Fanuc")
//   -E  started for e-learning   -T  main window on top
//   -F  started by the restart launcher
// The first plain word is the file name (a "MACHINE.MCF" selects a
// configuration). Other switches (OFFLINE, DS, SIMATC) are looked up in the
// saved words (find_switch).

#include <string>
#include <vector>

namespace shell {

struct CMyCommandLineInfo {
    int Load = 0;
    int OnTop = 0;
    int Elearning = 0;
    std::string WorkspaceName;
    std::string Model;
    std::string Config;
    int Restarted = 0;
    std::string Emul;
    // The first plain word.
    std::string FileName;

    // One command-line word: `param` without its "-" or "/" prefix when it is
    // a switch. `documents_folder` is where a workspace named without folder
    // is also looked for.
    void ParseParam(const std::string& param, bool is_switch, bool is_last, const std::string& documents_folder = "");
    void CopyFrom(const CMyCommandLineInfo& other) { *this = other; }
};

// Whether a word is a switch: it begins with '-', or with '/' when what
// follows up to the first ':' holds no further '/' (so "/offline" and
// "/L:/home/x.wsp" are switches but "/home/op/Machine.mcf" is a file).
bool is_switch_word(const std::string& word);

// Parses every word after the program name.
CMyCommandLineInfo parse_command_line(const std::vector<std::string>& words, const std::string& documents_folder = "");

}  // namespace shell
