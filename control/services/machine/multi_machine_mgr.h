#pragma once
// The installed machine configurations and the choice among them.

#include <optional>
#include <string>
#include <vector>

namespace shell {

// One offered configuration.
struct MachineIdent {
    std::string display_name;  // of the model
    std::string serial;
    std::string list_text;  // "<display name>: <serial>"
    std::string folder;     // configuration folder, '/'-terminated
};

// The model's name as the operator knows it.
std::string model_display_name(const std::string& model_code);

// The "Select Machine Configuration" dialog, filled in by the user interface.
class MachineChooser {
public:
    virtual ~MachineChooser() = default;
    // Shows `list` with `selected` marked and `current_name` (the current
    // configuration's display name, or "<not found>"); the index chosen, or
    // nullopt when the operator cancelled.
    virtual std::optional<size_t> choose(const std::vector<MachineIdent>& list, size_t selected,
                                         const std::string& current_name) = 0;
};

// Writes the model and serial of a configuration folder as the user's
// active machine ([Settings] ActiveModel, ActiveConfig of `user_ini`).
void save_active_machine(const std::string& config_folder, const std::string& user_ini);

enum : int { kChooseDone = 0, kChooseCancelled = -1, kChooseNothingInstalled = -100 };

class CMultiMachineMgr {
public:
    CMultiMachineMgr(std::string data_folder, std::string user_ini);

    // Finds the configurations of the data folder (once; again with rescan).
    int Scan(bool rescan = false);
    int ScanModelFolder(const std::string& model_folder);
    int AddConfig(const std::string& folder);

    // Lets the operator choose; see kChoose*. `changed` says whether the
    // choice differs from `current_folder`.
    int Choose(const std::string& current_folder, bool& changed, bool allow_automatic, bool confirm_restart,
               MachineChooser& chooser);
    void Select(const MachineIdent& ident);
    const std::string& GetSelectedPath() const { return selected_; }
    const std::vector<MachineIdent>& List() const { return list_; }
    void RemoveAll() { list_.clear(); }

private:
    std::string data_folder_;
    std::string user_ini_;
    std::string selected_;
    std::vector<MachineIdent> list_;
};

}  // namespace shell
