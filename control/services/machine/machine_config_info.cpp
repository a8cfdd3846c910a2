/*
 * Loads the key/value description of a machine model from disk and answers questions about it,
 * such as the controller type and which edition of the program suits the machine. Load checks a
 * configuration folder and passes the folder above it to LoadModel, which fills keys_ from the
 * [Model] section of Model.dat; the getters read only that map. Folder and file names are matched
 * without regard to case, so data laid out on Windows is found on Linux.
 */
#include "control/services/machine/machine_config_info.h"

#include <filesystem>
#include <strings.h>

#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

// A folder as it is spelled on disk, with a trailing '/'; empty when absent.
std::string existing_folder(const std::string& folder) {
    // Backslashes and case are settled here, so the other functions can work with the path as it
    // is on disk. Extra trailing slashes are reduced to one, because callers take the folder apart
    // with parent_path and count on exactly one.
    const auto found = platform::find_path_nocase(platform::from_windows_path(folder));
    if (!found || !platform::directory_exists(*found)) return {};
    std::string text = found->string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return platform::add_trailing_separator(text);
}

bool has_file(const std::string& folder, const char* name) {
    const auto found = platform::find_path_nocase(fs::path(folder) / name);
    return found && platform::regular_file_exists(*found);
}

}  // namespace

bool MachineConfigInfo::NoCase::operator()(const std::string& a, const std::string& b) const {
    // A strict ordering that ignores case: in a container sorted by it "ModelName" and "MODELNAME"
    // are the same key.
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

int controller_type_code(const std::string& text) {
    struct Known {
        const char* name;
        int code;
    } known[] = {{"Step", kControllerStep},
                 {"Sieg", kControllerSieg},
                 {"NextMove", kControllerNextMove},
                 {"Pravo", kControllerPravo}};
    // The whole word must match, in any case: "step" gives kControllerStep, while "Step2" or an
    // empty text gives kControllerUnknown.
    for (const auto& k : known)
        if (platform::equals_nocase(text, k.name)) return k.code;
    return kControllerUnknown;
}

int MachineConfigInfo::Load(const std::string& config_folder) {
    const std::string folder = existing_folder(config_folder);
    if (folder.empty() || !has_file(folder, "Machine.mcf")) return kMachineInvalid;
    // The first parent_path only drops the trailing slash, the second goes up one level:
    // "/data/+M4/Cfg/" becomes "/data/+M4/Cfg" and then "/data/+M4".
    const fs::path without_slash = fs::path(folder).parent_path();
    const int result = LoadModel(platform::add_trailing_separator(without_slash.parent_path().string()));
    // Set only after the model has loaded, so a failed Load leaves the previous folder in place.
    if (result == kMachineLoaded) config_folder_ = folder;
    return result;
}

int MachineConfigInfo::LoadModel(const std::string& model_folder) {
    const std::string folder = existing_folder(model_folder);
    if (folder.empty() || !has_file(folder, "Model.dat")) return kMachineInvalid;
    // Dereferenced without a test because has_file has just found the same path.
    const fs::path model_dat = *platform::find_path_nocase(fs::path(folder) / "Model.dat");
    model_folder_ = folder;
    // Reached only once the folder and Model.dat have been found; a failure before this point
    // keeps the earlier model whole.
    keys_.clear();
    // The model folder is "+<model>": the name is its own last component
    // (a '+' elsewhere in the data folder's path is no part of it).
    std::string name = fs::path(folder).parent_path().filename().string();
    if (!name.empty() && name[0] == '+') name.erase(0, 1);
    // Stored before the loop, so a ModelName entry in Model.dat replaces the name taken from the
    // folder: "/data/+M4/" gives "M4" unless the file says otherwise.
    keys_["ModelName"] = name;
    for (const auto& key : platform::get_profile_key_names("Model", model_dat))
        keys_[key] = platform::get_private_profile_string("Model", key, "", model_dat);
    return kMachineLoaded;
}

bool MachineConfigInfo::Lookup(const std::string& key, std::string& value) const {
    const auto it = keys_.find(key);
    // On a miss `value` is left untouched; GetValue relies on this to return an empty string. Use
    // Lookup where a missing key must be told from an empty value.
    if (it == keys_.end()) return false;
    value = it->second;
    return true;
}

std::string MachineConfigInfo::GetValue(const std::string& key) const {
    std::string value;
    Lookup(key, value);
    return value;
}

std::string MachineConfigInfo::GetControllerType(int* code) const {
    const std::string text = GetValue("ControllerType");
    // `code` may be null when only the text is wanted. A missing ControllerType gives an empty
    // text and kControllerUnknown.
    if (code) *code = controller_type_code(text);
    return text;
}

bool names_lathe_edition(const std::string& name) {
    return platform::equals_nocase(name, "Divuz") || platform::equals_nocase(name, "LATHE");
}

bool names_mill_edition(const std::string& name) { return platform::equals_nocase(name, "Zazi"); }

std::string other_edition_for(const MachineConfigInfo& info, const std::string& program_name) {
    const std::string type = info.GetMachineType();
    // Compared as editions, not as words, so that "LATHE" running a "Divuz"
    // machine stays, and an unknown type never bounces between programs.
    if (names_lathe_edition(type)) return names_lathe_edition(program_name) ? std::string() : "Divuz";
    if (names_mill_edition(type)) return names_mill_edition(program_name) ? std::string() : "Zazi";
    return {};
}

}  // namespace shell
