#pragma once
// The operator's part when a chain command names a file that cannot be
// found: asked whether to look for it, the operator picks a file; a file
// of another name is taken only when confirmed, else the dialog opens again.

#include <functional>
#include <string>

struct ChainLocateHooks {
    // The file-open dialog: title and initial file name; "" when cancelled.
    std::function<std::string(const std::string& title, const std::string& initialName)> chooseFile;
    // True while the run that asked is still going.
    std::function<bool()> runActive;
};

// True with `path` set when the operator chose a file for `sought` (a file
// name without folder).
bool locate_chained_file(const std::string& sought, std::string& path, const ChainLocateHooks& hooks);
