#pragma once
// The system's folders under which the program keeps its own ("Corvane/" +
// product title + "/"), as the XDG base-directory rules name them:
//
//   user documents         xdg-user-dirs DOCUMENTS ($XDG_CONFIG_HOME/user-dirs.dirs),
//                          else $HOME/Documents
//   user application data  $XDG_DATA_HOME, else $HOME/.local/share
//   common documents       /srv            (installation for all users)
//   common application data /var/lib       (installation for all users)
//   common program files   <prefix>/share, where the program is <prefix>/bin/<exe>:
//                          the master copy of the user data lies there
//
// A folder the system cannot name is empty.

#include <string>

namespace shell {

struct SystemFolders {
    std::string documents;
    std::string app_data;
    std::string common_documents;
    std::string common_app_data;
    std::string common_files;
};

// From the environment of the running program; `program_folder` is the
// folder of the executable.
SystemFolders system_folders(const std::string& program_folder);

}  // namespace shell
