#pragma once
// The option manager: a machine's base configuration (an INI file, usually
// *.mcf) and the options found for it, installed when the base
// configuration's [Options] section names them, enabled when the value there
// is not zero.
//
// Folders use '/' and always end in one. Option files are found without
// regard to the case of their names, first in the configuration's folders,
// then in the program's, then beside the running program.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "MivoCfg/ini/mem_ini.h"
#include "MivoCfg/objects/option_obj.h"

namespace mivocfg {

class COptionMgr {
public:
    using OptionList = std::vector<std::shared_ptr<CTKOptionObj>>;

    // Reads the base configuration (appending to the model) and the installed
    // options; 0 when the base file cannot be read.
    int LoadOptions(std::string_view exe_dir, std::string_view base_file);
    // LoadOptions, the options not installed, every option file, and the
    // platform from the first installed platform option; 0 when the base file
    // cannot be read.
    int LoadAllOptions(std::string_view exe_dir, std::string_view base_file);
    int LoadInstalledOptions();
    // Options found in the folders and not listed yet; returns how many were added.
    int LoadUninstalledOptions();
    int ScanFolder(const std::string& folder);
    // The first existing candidate for `root_name`; when none exists, `path`
    // is the last candidate tried (beside the running program) and the result false.
    // A library name "X.DLL" stands for the file "libX.so".
    bool LocateOptionFile(std::string_view root_name, std::string& path) const;
    // Reads the option files, of every option or only the enabled ones; once.
    void LoadDetails(bool all);
    // The installed and enabled options in script order.
    OptionList OrderEnabledOptions();
    // Writes the flags into [Options]; saves the base file when something
    // changed or `force` is set. Returns whether [Options] changed; `saved`
    // tells whether a save that was needed succeeded.
    bool WriteOptionFlags(bool force, bool* saved);
    // Lines "You must install and enable ..." for every required group left
    // unsatisfied on this platform; true when there are none.
    bool ValidateOptionSelection(std::string& errors) const;

    // The option script: [Install] of the base configuration, then of each
    // ordered option, the render and code-table lines, then the [Final]
    // sections in the same order; each section's text after a source line
    // naming its file.
    std::string ScriptText();
    void AppendBaseSection(std::string& text, std::string_view section) const;
    static void WriteSourceLine(std::string& text, std::string_view file);
    // Writes the script file (output + ".script", kept when [Debug] SaveScript
    // is not 0), runs the pass for `output_file` and, when asked, the pass for
    // MachineSim.cfg beside it; true when every pass succeeded.
    bool BuildAndRunScript(const std::string& output_file, bool second_pass, std::int32_t window);
    // One pass: fresh objects, the script, the output INI and Custom.cod
    // beside it (the previous one kept as Custom.cod.bak).
    bool RunScript(const std::string& script, const std::string& output_file, std::int32_t window, bool simulate);
    // The object scripts see as "Options".
    void set_owner(std::weak_ptr<platform::com::IDispatch> owner) { owner_ = std::move(owner); }

    const std::string& platform() const { return platform_; }
    void set_platform(const std::string& name);
    std::int32_t version() const { return version_; }
    const OptionList& options() const { return options_; }
    std::shared_ptr<CTKOptionObj> FindOption(std::string_view name) const;
    bool IsOptionEnabled(std::string_view internal_name) const;
    const std::shared_ptr<CMemINI>& base_model() const { return base_model_; }

private:
    std::shared_ptr<CTKOptionObj> make_option(std::string name, std::int32_t enabled) const;
    void set_folders(std::string_view exe_dir);
    static void AppendSection(std::string& text, const std::string& file, std::string_view section);
    bool KeepsScriptFile() const;

    std::string base_file_;
    std::shared_ptr<CMemINI> base_model_ = std::make_shared<CMemINI>();
    OptionList options_;
    std::string program_folder_;
    std::string configuration_folder_;
    bool separate_folders_ = false;
    std::string configuration_options_folder_;
    std::string program_options_folder_;
    std::string platform_;
    bool details_loaded_ = false;
    std::int32_t version_ = 256;
    std::weak_ptr<platform::com::IDispatch> owner_;
};

}  // namespace mivocfg
