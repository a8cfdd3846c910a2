/*
 * Turns the command-line words into a filled CMyCommandLineInfo. Each word is first classed as
 * switch or plain, loses its prefix when it is a switch, and then goes to ParseParam, which picks
 * the field by the first letter. Words are handled in order, so a repeated valued switch
 * overwrites the earlier value, while the file name keeps its first one.
 */
#include "control/services/cmdline/command_line_info.h"

#include <algorithm>
#include <filesystem>

#include "platform/files/files.h"

namespace shell {
namespace {

std::string upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text, bool trailing = true) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = trailing ? text.find_last_not_of(" \t") : text.size() - 1;
    return text.substr(first, last - first + 1);
}

// The value of a valued switch: the word from its third character on.
std::string switch_value(const std::string& word) { return word.size() > 2 ? word.substr(2) : ""; }

// Takes the word with its letter, such as "L:part.wsp". Anything under 6 characters is ignored and
// leaves Load as it was, so "L:a.b" does nothing.
void parse_workspace(CMyCommandLineInfo& info, const std::string& param, const std::string& documents_folder) {
    if (param.size() < 6) return;
    info.Load = 1;
    // A file name keeps its case: this file system tells names apart by case.
    info.WorkspaceName = trim(switch_value(param), false);
    const std::filesystem::path name(platform::from_windows_path(info.WorkspaceName));
    // A name without extension also undoes an earlier workspace switch, as both fields are reset.
    if (!name.has_extension()) {
        info.Load = 0;
        info.WorkspaceName.clear();
        return;
    }
    // The name as typed comes first, then the documents folder. When neither has the file, the
    // typed name stays and Load remains 1.
    if (!platform::find_path_nocase(name) && !documents_folder.empty()) {
        const auto in_documents = platform::find_path_nocase(std::filesystem::path(documents_folder) / name);
        if (in_documents) info.WorkspaceName = in_documents->string();
    }
}

}  // namespace

bool is_switch_word(const std::string& word) {
    if (word.size() < 2) return false;
    if (word[0] == '-') return true;
    if (word[0] != '/') return false;
    // For "/L:/home/x.wsp" the colon is at index 2, so the head is just "L" and the later slashes
    // don't count.
    const std::string head =
        word.substr(1, word.find(':') == std::string::npos ? std::string::npos : word.find(':') - 1);
    return head.find('/') == std::string::npos;
}

void CMyCommandLineInfo::ParseParam(const std::string& param, bool is_switch, bool is_last,
                                    const std::string& documents_folder) {
    if (is_switch && !param.empty()) {
        // The whole word is upper-cased, so "m:abc" gives the model "ABC"; only the workspace
        // branch goes back to the untouched `param`.
        const std::string word = upper(param);
        const std::string value = trim(switch_value(word));
        switch (word[0]) {
        case 'T': OnTop = 1; break;
        case 'E': Elearning = 1; break;
        case 'F': Restarted = 1; break;
        case 'M': Model = value; break;
        case 'C':
            Config = value;
            // Done after trimming, so a blank written as '#' at either end survives.
            std::replace(Config.begin(), Config.end(), '#', ' ');
            break;
        case 'X': Emul = value; break;
        case 'L': parse_workspace(*this, param, documents_folder); break;
        default: break;
        }
    }
    if (!is_switch && FileName.empty()) FileName = param;
}

CMyCommandLineInfo parse_command_line(const std::vector<std::string>& words, const std::string& documents_folder) {
    CMyCommandLineInfo info;
    for (size_t i = 0; i < words.size(); ++i) {
        const bool is_switch = is_switch_word(words[i]);
        // Dropping the prefix can't leave an empty word, because is_switch_word asks for at least
        // two characters.
        info.ParseParam(is_switch ? words[i].substr(1) : words[i], is_switch, i + 1 == words.size(), documents_folder);
    }
    return info;
}

}  // namespace shell
