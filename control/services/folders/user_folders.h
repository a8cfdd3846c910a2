#pragma once
// The documents, data and master folders of the product, and the first-start
// deployment of the master data into the user's folders.
//
// The installation puts a master copy of the user data into the master
// folder ("Documents" and "AppData" below it) and writes its time into
// `Install.dat` of the program folder. At start-up the user's documents and
// data folders are made and filled from the master copy the first time, and
// again after every new installation; `Install.dat` in the data folder
// records the time of that copy.

#include <ctime>
#include <string>

#include "control/services/folders/system_folders.h"

namespace shell {

// "<system folder>/Corvane/<title>/"; empty (after a message) when the
// system cannot name the folder.
std::string get_documents_folder(const std::string& title, bool all_users, const SystemFolders& system);
std::string get_data_folder(const std::string& title, bool all_users, const SystemFolders& system);
std::string get_master_folder(const std::string& title, const SystemFolders& system);

// `Install.dat` [Time] lTime of `folder`; 0 when absent, 0 or not a time.
std::time_t read_install_stamp(const std::string& folder, const char* file_name = nullptr);
// Writes lTime and sTime and leaves the file read-only; 1/0.
int write_install_stamp(const std::string& folder, std::time_t time, const char* file_name = nullptr);

// Copies the entries of `source_pattern` ("<folder>/*.*", "<folder>/*.ini")
// into `destination`, folders recursively. Reports folders it cannot create.
void copy_tree(const std::string& source_pattern, const std::string& destination);

// 1 deployed, 0 nothing to do, -1 failure (start-up ends; already reported).
int deploy_user_data(const std::string& title, const std::string& program_folder, bool show_success,
                     const SystemFolders& system);

// For an installation for all users: both common folders exist (1), else 0
// (reported when `show_message`).
int check_common_folders(const std::string& title, bool show_message, const SystemFolders& system);

}  // namespace shell
