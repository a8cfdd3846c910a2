#pragma once
// What the Machine Configurations page does on disk, without windows: the
// models of the listed configurations in tree order, the removal of a
// configuration and the copy of one under a new name.

#include <string>
#include <vector>

#include "control/services/machine/multi_machine_mgr.h"

namespace setup {

// The names this page shows for the model codes it knows (without case);
// any other code unchanged.
std::string get_model_display_name(const std::string& model_code);

// [Settings] Model of the configuration's Machine.mcf; empty when none.
std::string model_code_of(const shell::MachineIdent& record);

struct ModelGroup {
    std::string code;  // first spelling met
    std::string display_name;
    std::vector<size_t> records;  // indexes into the list, in list order
};

// Model codes sorted without case, each once in the first spelling met;
// the configurations of each in list order.
std::vector<ModelGroup> group_by_model(const std::vector<shell::MachineIdent>& records);

// Two configuration folders are the same without case, with a leading
// "./" read as the data folder.
bool same_config_folder(const std::string& a, const std::string& b, const std::string& data_folder);

// Permanent: the folder and everything in it is deleted. Otherwise an
// empty "Ignore.me" marks it removed. 0, or -1 with the system's error.
int remove_configuration_folder(const std::string& folder, bool permanent, int* error);

// The configuration name of a folder ".../#NAME/"; empty when it has none.
std::string config_name_of(const std::string& folder);
// ".../#" + name + "/" beside the source folder.
std::string copy_folder_for(const std::string& source_folder, const std::string& name);

// The settings files whose [Settings] SN names the configuration, in the
// order they are written.
const std::vector<std::string>& serial_files();
// Writes [Settings] SN = name into each of serial_files() of the folder,
// into the file of that name in any case, creating only missing ones. True
// when every write succeeded.
bool write_copy_serial(const std::string& folder, const std::string& name);

}  // namespace setup
