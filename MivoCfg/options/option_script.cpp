// The option script: its text, built from the script sections of the base
// configuration and of the enabled options, and its two passes, one for the
// output file and one (with Simulate true) for MachineSim.cfg.

#include <filesystem>
#include <fstream>

#include "MivoCfg/codetable/custom_cod.h"
#include "MivoCfg/ini/ini_numbers.h"
#include "MivoCfg/objects/mivo_ini.h"
#include "MivoCfg/options/option_manager.h"
#include "MivoCfg/options/script_host.h"
#include "MivoCfg/options/script_text.h"
#include "MivoCfg/render/nm_config.h"
#include "MivoCfg/render/sc_config.h"
#include "MivoCfg/render/step_config.h"
#include "MivoCfg/server/server_module.h"
#include "platform/files/files.h"

namespace mivocfg {
namespace {

using namespace platform::com;

// Generous for any real option script; a loop that never ends still ends.
constexpr std::uint64_t kStatementBudget = 10'000'000;

constexpr const char* kRenderLines =
    "if nm.AxesDefined > 0 then nm.RenderConfiguration ini\n"
    "if PRAVO.AxesDefined > 0 then PRAVO.RenderConfiguration ini\n"
    "if sc.AxesDefined > 0 then sc.RenderConfiguration ini\n";

// `text` as a script string: every double quote doubled, so that a path
// cannot end the string and add script text of its own.
std::string script_string(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Up to and including the last "/" or "\"; empty (the current folder) when there is none.
std::string folder_of_any(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Keeps the code table there before as "Custom.cod.bak"; a failed copy is no failure.
void back_up_code_table(const std::string& folder) {
    const auto table = platform::find_path_nocase(platform::from_windows_path(folder + "Custom.cod"));
    std::string bytes;
    if (!table || !platform::read_file(*table, bytes)) return;
    (void)platform::atomic_write_file(platform::resolve_windows_path(folder + "Custom.cod.bak"), bytes);
}

bool write_script_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return !out.fail();
}

}  // namespace

void COptionMgr::WriteSourceLine(std::string& text, std::string_view file) {
    text += "ini.SetSourceINIFile " + script_string(file) + "\n";
}

void COptionMgr::AppendSection(std::string& text, const std::string& file, std::string_view section) {
    std::string section_text;
    if (!ReadScriptFile(file, section_text, section)) return;
    WriteSourceLine(text, file);
    text += section_text;
}

void COptionMgr::AppendBaseSection(std::string& text, std::string_view section) const {
    AppendSection(text, base_file_, section);
}

std::string COptionMgr::ScriptText() {
    const OptionList ordered = OrderEnabledOptions();
    std::string text;
    AppendBaseSection(text, "Install");
    for (const auto& option : ordered) AppendSection(text, option->option().option_file_name, "Install");
    text += kRenderLines;
    text += "CustomCod.WriteFile " + script_string(configuration_folder_ + "Custom.cod") + "\n";
    AppendBaseSection(text, "Final");
    for (const auto& option : ordered) AppendSection(text, option->option().option_file_name, "Final");
    return text;
}

bool COptionMgr::KeepsScriptFile() const {
    const auto debug = base_model_->FindSection("Debug");
    const INIValue* entry = debug && !debug->is_deleted() ? debug->FindValue("SaveScript") : nullptr;
    return entry && !entry->is_deleted() && read_decimal(entry->value()) != 0;
}

bool COptionMgr::BuildAndRunScript(const std::string& output_file, bool second_pass, std::int32_t window) {
    const std::filesystem::path script_file = platform::resolve_windows_path(output_file + ".script");
    if (!write_script_file(script_file, ScriptText())) return false;
    std::string script;
    const bool read_back = platform::read_file(script_file, script);
    if (!KeepsScriptFile()) {
        std::error_code ignored;
        std::filesystem::remove(script_file, ignored);
    }
    if (!read_back || !RunScript(script, output_file, window, false)) return false;
    return !second_pass || RunScript(script, folder_of_any(output_file) + "MachineSim.cfg", window, true);
}

bool COptionMgr::RunScript(const std::string& script, const std::string& output_file, std::int32_t window,
                           bool simulate) {
    CScriptHost host(kStatementBudget);
    if (failed(host.Init())) return false;
    Module& module = server_module();
    const auto ini = module.make<CTarkINICtl>();
    const auto nm = module.make<CNMConfig>();
    const auto custom_cod = module.make<CCustomCOD>();
    const auto pravo = module.make<CStepConfig>();
    const auto sc = module.make<CSCConfig>();

    // A base configuration that cannot be read builds nothing: that is a failure.
    std::int32_t loaded = 0;
    ini->LoadINI(base_file_, &loaded);
    if (!loaded) return false;

    if (const auto owner = owner_.lock()) (void)host.AddNamedItem("Options", owner);
    const std::pair<const char*, std::shared_ptr<IUnknown>> items[] = {
        {"INI", query<IUnknown>(ini)},
        {"NM", query<IUnknown>(nm)},
        {"PRAVO", query<IUnknown>(pravo)},
        {"SC", query<IUnknown>(sc)},
        {"CustomCOD", query<IUnknown>(custom_cod)},
    };
    for (const auto& [name, object] : items) {
        if (failed(host.AddNamedItem(name, object))) return false;
    }
    if (failed(host.Connect())) return false;
    if (simulate && failed(host.RunText("Simulate=true\n"))) return false;
    if (failed(host.RunText(script))) return false;

    // An output that was not written is a failure too, but the code table is
    // still written as the pass asks.
    std::int32_t saved = 0;
    ini->SaveINI(output_file, &saved);
    const std::string folder = folder_of_any(output_file);
    back_up_code_table(folder);
    std::int32_t written = 0;
    const HRESULT table = custom_cod->WriteFile(folder + "Custom.cod", &written);
    return saved && succeeded(table);
}

}  // namespace mivocfg
