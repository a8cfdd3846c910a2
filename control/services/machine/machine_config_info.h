#pragma once
// The active machine: its model (from the model folder's `Model.dat`
// [Model]) and its configuration folder.
//
//   <data folder>+<model>/              Model.dat, Model.ini, Security.dat ...
//   <data folder>+<model>/#<serial>/    Machine.mcf, settings layers ...

#include <map>
#include <string>

namespace shell {

// Result of loading a description.
enum : int { kMachineLoaded = 0, kMachineInvalid = 22 };

// Controller type codes of `ControllerType` (compared without case).
enum ControllerTypeCode : int {
    kControllerUnknown = 0,
    kControllerStep = 1,
    kControllerSieg = 3,
    kControllerNextMove = 4,
    kControllerPravo = 5,
};
int controller_type_code(const std::string& text);

class MachineConfigInfo {
public:
    // Fails without `Machine.mcf`; the model folder is the folder above.
    int Load(const std::string& config_folder);
    // Fails without `Model.dat`.
    int LoadModel(const std::string& model_folder);

    bool Lookup(const std::string& key, std::string& value) const;
    std::string GetValue(const std::string& key) const;
    std::string GetControllerType(int* code = nullptr) const;

    std::string GetModelName() const { return GetValue("ModelName"); }
    std::string GetMachineType() const { return GetValue("MachineType"); }
    std::string GetAppName() const { return GetValue("AppName"); }
    std::string Get3DAppName() const { return GetValue("3DAppName"); }
    std::string GetDefaultUserMode() const { return GetValue("DefaultUserMode"); }
    std::string GetHelpFileName() const { return GetValue("HelpFileName"); }
    std::string Get3DHelpFileName() const { return GetValue("3DHelpFileName"); }
    std::string Get3DFileName() const { return GetValue("3DFileName"); }
    std::string Get3DMachineType() const { return GetValue("3DMachineType"); }
    std::string Get3DMachineName() const { return GetValue("3DMachineName"); }

    const std::string& GetModelFolder() const { return model_folder_; }
    const std::string& GetConfigFolder() const { return config_folder_; }

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::string model_folder_;
    std::string config_folder_;
    std::map<std::string, std::string, NoCase> keys_;
};

// The lathe edition's names: "Divuz" (machine types) and "LATHE" (its
// edition string), without case; the mill's are "Zazi" and "ZAZI".
bool names_lathe_edition(const std::string& name);
bool names_mill_edition(const std::string& name);

// Edition the machine's `MachineType` asks for when it is not the running
// one (`program_name`, "ZAZI" or "LATHE"): "Zazi" or "Divuz"; empty when the running edition
// fits, or when the type names no edition (a machine without a type stays
// with the running edition rather than start a program that is not there).
std::string other_edition_for(const MachineConfigInfo& info, const std::string& program_name);

}  // namespace shell
