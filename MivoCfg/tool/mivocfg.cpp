// mivocfg: the configuration server from the command line, for tests and
// for anyone checking a machine's configuration without a window. Objects
// are created by ProgID through the class registry, as every program does.
//
//   mivocfg call PROGID STEP [-- STEP]...
//       Calls members of one object by name. A STEP is a member name and
//       its arguments; "?" passes an out argument (printed after the call);
//       a name ending in "=" puts a property ("Section= Axis0").
//       An argument "ini:FILE" passes a MivoINI object holding FILE (read
//       when it exists) and writes it back to FILE after the last step: how
//       a renderer's RenderConfiguration is given a configuration.
//       Each call prints "Member: result", and "Member: failed 0x..." on a
//       failing result code, with the member's reason when it gave one,
//       or when a member whose result says whether it was done (LoadINI,
//       SaveINI, ...) answers 0 (the exit status is then 1).
//   mivocfg options PROGRAM_FOLDER BASE_FILE
//       Lists every option found for a base configuration, the enabled ones
//       in script order, and what validation says.
//   mivocfg build PROGRAM_FOLDER BASE_FILE OUTPUT
//       Runs the option script of a base configuration and its enabled
//       options: writes OUTPUT, MachineSim.cfg and Custom.cod beside it.
//       Script errors are shown on standard error; exit status 1 when the
//       build failed.

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MivoCfg/interfaces.h"
#include "platform/com/class_registry.h"
#include "platform/com/error_info.h"

namespace {

using namespace platform::com;
using Step = std::vector<std::string>;

int usage() {
    std::cerr << "usage: mivocfg call PROGID STEP [-- STEP]...\n"
                 "       mivocfg options PROGRAM_FOLDER BASE_FILE\n"
                 "       mivocfg build PROGRAM_FOLDER BASE_FILE OUTPUT\n";
    return 2;
}

std::vector<Step> split_steps(int argc, char** argv, int first) {
    std::vector<Step> steps(1);
    for (int i = first; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            steps.emplace_back();
        } else {
            steps.back().push_back(argv[i]);
        }
    }
    return steps;
}

std::string shown(const Variant& value) {
    if (value.type() == Variant::Type::Object)
        return value.get_if<std::shared_ptr<IUnknown>>()->get() ? "(object)" : "(nothing)";
    return value.as<std::string>().value_or(value.describe());
}

// The MivoINI objects of "ini:FILE" arguments, by file.
class IniFiles {
public:
    static constexpr std::string_view kPrefix = "ini:";

    static bool names_one(const std::string& argument) { return argument.starts_with(kPrefix); }

    // The object for "ini:FILE", made (and FILE read) on first use; null when
    // no MivoINI can be made.
    std::shared_ptr<IDispatch> object(const std::string& argument) {
        const std::string file = argument.substr(kPrefix.size());
        std::shared_ptr<IDispatch>& ini = objects_[file];
        if (!ini && succeeded(create_instance("MivoCfg.MivoINI", &ini)) && std::filesystem::exists(file)) {
            call(*ini, "LoadINI", {file});
        }
        return ini;
    }

    // Writes every file back; false when one could not be written.
    bool save_all() {
        bool saved_all = true;
        for (const auto& [file, ini] : objects_) {
            Variant saved;
            if (ini && succeeded(call(*ini, "SaveINI", {file}, &saved)) && saved.as<std::int32_t>().value_or(0))
                continue;
            std::cerr << "mivocfg: cannot write " << file << '\n';
            saved_all = false;
        }
        return saved_all;
    }

private:
    std::map<std::string, std::shared_ptr<IDispatch>> objects_;
};

// Members that report a file not read or written by a result of 0 while
// their result code says success: the caller must still see the failure.
bool result_says_not_done(const std::string& member, const Variant& result) {
    static const std::set<std::string> kDoneFlagMembers = {"LoadINI", "SaveINI", "LoadOptions", "LoadAllOptions",
                                                           "WriteFile"};
    return kDoneFlagMembers.contains(member) && result.as<std::int32_t>().value_or(1) == 0;
}

Variant argument(const std::string& text, Variant& out, IniFiles& ini_files) {
    if (text == "?") return Variant::ref(out);
    if (IniFiles::names_one(text)) return Variant(ini_files.object(text));
    return Variant(text);
}

// Runs one step; false when the member reported failure.
bool run_step(IDispatch& target, const Step& step, IniFiles& ini_files) {
    if (step.empty()) return true;
    std::string name = step[0];
    const bool put = name.size() > 1 && name.back() == '=';
    if (put) name.pop_back();

    std::vector<Variant> outs(step.size());
    std::vector<Variant> args;
    for (std::size_t i = 1; i < step.size(); ++i) {
        args.push_back(argument(step[i], outs[i], ini_files));
    }
    Variant result;
    const HRESULT hr = invoke_by_name(target, name, put ? kPropertyPut : kMethod | kPropertyGet, args, &result);
    std::cout << name << ": ";
    if (failed(hr)) {
        std::cout << "failed " << hresult_text(hr);
        if (const std::string reason = take_exception_description(); hr == DISP_E_EXCEPTION && !reason.empty()) {
            std::cout << " (" << reason << ")";
        }
        std::cout << '\n';
        return false;
    }
    std::cout << (put ? "set" : shown(result));
    for (std::size_t i = 1; i < step.size(); ++i) {
        if (step[i] == "?") std::cout << " [" << shown(outs[i]) << "]";
    }
    std::cout << (hr == S_FALSE ? " (S_FALSE)\n" : "\n");
    return put || !result_says_not_done(name, result);
}

int call_steps(const std::string& prog_id, const std::vector<Step>& steps) {
    std::shared_ptr<IDispatch> object;
    if (const HRESULT hr = create_instance(prog_id, &object); failed(hr)) {
        std::cerr << "mivocfg: cannot create " << prog_id << ": " << hresult_text(hr) << '\n';
        return 1;
    }
    IniFiles ini_files;
    bool all_succeeded = true;
    for (const Step& step : steps) all_succeeded = run_step(*object, step, ini_files) && all_succeeded;
    all_succeeded = ini_files.save_all() && all_succeeded;
    return all_succeeded ? 0 : 1;
}

void list_option(mivocfg::IMivoOptionObj& option) {
    std::string name, platform_name;
    std::int32_t installed = 0, enabled = 0;
    option.get_Name(&name);
    option.get_Platform(&platform_name);
    option.get_Installed(&installed);
    option.get_Enabled(&enabled);
    std::cout << name << (installed ? " installed" : "") << (enabled ? " enabled" : "")
              << (platform_name.empty() ? "" : " platform=" + platform_name) << '\n';
}

// The option manager with `base_file` loaded (all options, or the
// installed ones); null after saying why not.
std::shared_ptr<mivocfg::IMivoOptionMgr> option_manager(const std::string& program_folder, const std::string& base_file,
                                                        bool all) {
    std::shared_ptr<mivocfg::IMivoOptionMgr> manager;
    if (const HRESULT hr = create_instance("MivoCfg.MivoOptionMgr", &manager); failed(hr)) {
        std::cerr << "mivocfg: cannot create the option manager: " << hresult_text(hr) << '\n';
        return nullptr;
    }
    std::int32_t loaded = 0;
    if (all) {
        manager->LoadAllOptions(program_folder, base_file, &loaded);
    } else {
        manager->LoadOptions(program_folder, base_file, &loaded);
    }
    if (!loaded) {
        std::cerr << "mivocfg: cannot read " << base_file << '\n';
        return nullptr;
    }
    return manager;
}

int build(const std::string& program_folder, const std::string& base_file, const std::string& output) {
    const auto manager = option_manager(program_folder, base_file, false);
    if (!manager) return 1;
    std::int32_t result = 0;
    manager->ProcessOptions(output, 0, &result);
    if (result != 0) std::cerr << "mivocfg: building " << output << " failed (" << result << ")\n";
    return result == 0 ? 0 : 1;
}

int list_options(const std::string& program_folder, const std::string& base_file) {
    const auto manager = option_manager(program_folder, base_file, true);
    if (!manager) return 1;
    std::int16_t count = 0;
    manager->get_OptionCount(&count);
    for (std::int16_t i = 0; i < count; ++i) {
        std::shared_ptr<IUnknown> option;
        manager->get_Option(i, &option);
        list_option(*query<mivocfg::IMivoOptionObj>(option));
    }
    std::string errors;
    std::int32_t valid = 0;
    manager->ValidateOptionSelection(&errors, &valid);
    std::cout << (valid ? "selection valid" : errors) << '\n';
    return valid ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "call" && argc >= 4) return call_steps(argv[2], split_steps(argc, argv, 3));
    if (command == "options" && argc == 4) return list_options(argv[2], argv[3]);
    if (command == "build" && argc == 5) return build(argv[2], argv[3], argv[4]);
    return usage();
}
