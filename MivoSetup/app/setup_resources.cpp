// The resource libraries of the utility: "LatheRes.dll" beside the program,
// then the libraries the model names. The Welcome page's machine picture
// comes from them.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "MivoSetup/app/setup_app.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace fs = std::filesystem;

namespace setup {
namespace {

std::string trimmed_upper(const std::string& raw) {
    const size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    std::string text = raw.substr(first, raw.find_last_not_of(" \t") - first + 1);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool CTARKSetupApp::LoadResourceDll(const std::string& name, const std::string& folder) {
    // Only the given folder is searched: never the current folder or a path
    // that another program could place a library on.
    platform::DynamicLibrary library = platform::DynamicLibrary::load(name, folder);
    if (!library) return false;
    resource_libraries_.push_back(std::move(library));
    return true;
}

int CTARKSetupApp::LoadResourceDlls() {
    std::vector<std::string> names;
    auto add = [&names](const std::string& raw, bool in_front) {
        const std::string name = trimmed_upper(raw);
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) return;
        names.insert(in_front ? names.begin() : names.end(), name);
    };
    const std::string listed = info_->GetValue("ResourceDLLs");
    for (size_t from = 0; from <= listed.size();) {
        const size_t comma = std::min(listed.find(',', from), listed.size());
        add(listed.substr(from, comma - from), false);
        from = comma + 1;
    }
    for (const std::string& key : platform::get_profile_key_names("ResourceDLLs", layers_.LayerBPath())) add(key, true);

    int loaded = 0;
    const std::string model_folder = program_folder_ + "+" + info_->GetModelName() + "/";
    for (const std::string& name : names) {
        if (layers_.GetInt("Settings", name.c_str(), 1) == 0) continue;
        if (LoadResourceDll(name, model_folder) || LoadResourceDll(name, program_folder_)) ++loaded;
    }
    return loaded;
}

}  // namespace setup
