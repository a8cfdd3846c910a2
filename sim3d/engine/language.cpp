/*
 * Reads the language name, stores the path of the matching text file in the engine state, and
 * serves texts from it by section and key. LoadLanguageSettings must run before lookups, since
 * until languageFile is set each lookup returns its key.
 */
#include "sim3d/engine/language.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files/files.h"
#include "platform/files/writable.h"
#include "platform/log/safe_format.h"
#include "platform/profile/profile.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/resource_dir.h"

namespace ko3d {
namespace {

constexpr const char* kNotFound = "String not found";
constexpr std::size_t kLanguageNameBuffer = 257;  // 256 characters and the NUL

std::string own_program_folder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

// A name beside the host as it is spelled on disk (files made on Windows).
std::filesystem::path beside_host(std::string_view name) {
    return platform::resolve_path_nocase(engine().hostFolder + std::string(name));
}

bool readable(const std::filesystem::path& path) { return ::access(path.c_str(), R_OK) == 0; }

std::filesystem::path error_log_path() {
    const EngineState& state = engine();
    const std::string folder = state.hostFolder.empty() ? std::string(".") : state.hostFolder;
    // The log stays beside the host if that folder is writable or no user folder is known;
    // otherwise the user folder is created first and used.
    if (platform::folder_writable(folder) || state.userDataFolder.empty()) return beside_host("Ko3DSim.ERR");
    platform::create_directory_path(state.userDataFolder);
    return platform::resolve_path_nocase(state.userDataFolder + "Ko3DSim.ERR");
}

void log_missing_text(std::string_view section, std::string_view key) {
    // Append mode keeps the lines of earlier missing texts.
    std::ofstream log(error_log_path(), std::ios::app | std::ios::binary);
    log << platform::format_message("String not found in Section [%s] in Key - %s\n", {section, key});
}

}  // namespace

void LoadLanguageSettings() {
    EngineState& state = engine();
    if (state.hostFolder.empty()) state.hostFolder = own_program_folder();
    // beside_host() joins folder and name without a separator, so the slash must be there before
    // the first lookup.
    state.hostFolder = platform::add_trailing_separator(state.hostFolder);
    const std::string language = platform::get_private_profile_string("GENERAL", "APPLICATIONLANGUAGE", "ENG",
                                                                      beside_host("LANGUAGE.INI"), kLanguageNameBuffer);
    const std::filesystem::path file = beside_host("Ko3DSim." + language);
    // An unreadable file leaves the name empty, which switches lookups to returning keys.
    state.languageFile = readable(file) ? file.string() : std::string();
    // Comes last because the resource search builds on hostFolder.
    LocateResourceDir();
}

LanguageText GetLanguageString(std::string_view section, std::string_view key) {
    const std::string& file = engine().languageFile;
    if (file.empty()) return {false, std::string(key)};
    std::string text = platform::get_private_profile_string(section, key, kNotFound, file);
    // The default doubles as the missing-key marker, so a stored text equal to it is logged too.
    if (text == kNotFound) log_missing_text(section, key);
    return {true, std::move(text)};
}

std::string ApplicationString(std::string_view key) { return GetLanguageString(kApplicationStrings, key).text; }

}  // namespace ko3d
