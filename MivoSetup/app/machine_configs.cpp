/*
 * Groups machine configurations by model and handles their folders: comparing, removing, naming,
 * and writing the name into a copy's settings files. Grouping reads each record's model from disk
 * and keeps indexes into the caller's list, so that list must not be reordered while the groups
 * are in use. The name of a configuration is what follows the last "/#" of its folder, a pattern
 * that reading a name and building a copy's path share.
 */
#include "MivoSetup/app/machine_configs.h"

#include <algorithm>
#include <cerrno>
#include <cctype>

#include "Kitwright/common/file_utils.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

namespace setup {
namespace {

bool less_nocase(const std::string& a, const std::string& b) {
    // The casts are needed because tolower is undefined for negative char values, which bytes
    // above 127 can be.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::string without_trailing_slashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::string get_model_display_name(const std::string& model_code) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"ORVALO", "Orvalo 6000"}, {"Vemmo", "Vemmo 8000"}, {"Ostrel", "Ostrel 7000"}, {"Vettra", "Vettra 9000"}};
    for (const auto& [code, name] : kNames) {
        if (platform::equals_nocase(model_code, code)) return name;
    }
    return model_code;
}

std::string model_code_of(const shell::MachineIdent& record) {
    // The name is appended directly, so record.folder must end with a separator.
    const auto mcf = platform::find_path_nocase(record.folder + "Machine.mcf");
    if (!mcf) return {};
    return platform::ProfileFile(mcf->string()).GetString("Settings", "Model", "");
}

std::vector<ModelGroup> group_by_model(const std::vector<shell::MachineIdent>& records) {
    std::vector<ModelGroup> groups;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string code = model_code_of(records[i]);
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const ModelGroup& g) { return platform::equals_nocase(g.code, code); });
        // A new model goes before the first greater code, which keeps the groups sorted: "Vemmo"
        // met after "Ostrel" and "Vettra" lands between them. Configurations without a model share
        // one group with an empty code, which sorts first.
        if (same == groups.end()) {
            const auto greater = std::find_if(groups.begin(), groups.end(),
                                              [&](const ModelGroup& g) { return less_nocase(code, g.code); });
            // The insertion invalidates the old iterators, so the returned one is used to add the
            // record.
            same = groups.insert(greater, ModelGroup{code, get_model_display_name(code), {}});
        }
        same->records.push_back(i);
    }
    return groups;
}

bool same_config_folder(const std::string& a, const std::string& b, const std::string& data_folder) {
    const auto expand = [&](const std::string& folder) {
        // Dropping "./" leaves no separator, so data_folder must end with one: "./Vemmo/#A1/"
        // under "/data/" becomes "/data/Vemmo/#A1" once the end is trimmed.
        std::string text = folder.rfind("./", 0) == 0 ? data_folder + folder.substr(2) : folder;
        return without_trailing_slashes(text);
    };
    return platform::equals_nocase(expand(a), expand(b));
}

int remove_configuration_folder(const std::string& folder, bool permanent, int* error) {
    // Cleared so that an error left by an earlier call is not reported as this one's.
    errno = 0;
    bool done = false;
    if (permanent) {
        // Counts as done only when the folder is really gone as well.
        done = kitwright::delete_tree(folder) && !platform::file_exists(folder);
    } else {
        // atomic_write_file gives a true value on failure, hence the negation.
        done = !platform::atomic_write_file(platform::add_trailing_separator(folder) + "Ignore.me", "");
    }
    if (error) *error = done ? 0 : errno;
    return done ? 0 : -1;
}

std::string config_name_of(const std::string& folder) {
    const std::string text = without_trailing_slashes(folder);
    // "/data/Vemmo/#A1/" gives "A1". Something must stand before the "/#": "/#A1" gives an empty
    // name.
    const size_t mark = text.rfind("/#");
    if (mark == std::string::npos || mark < 1) return {};
    return text.substr(mark + 2);
}

std::string copy_folder_for(const std::string& source_folder, const std::string& name) {
    const std::string text = without_trailing_slashes(source_folder);
    // Keeps everything up to and including "/#": "/data/Vemmo/#A1/" with the name "B2" gives
    // "/data/Vemmo/#B2/". The source must contain "/#", which a nonempty config_name_of confirms.
    return text.substr(0, text.rfind("/#") + 2) + name + "/";
}

const std::vector<std::string>& serial_files() {
    static const std::vector<std::string> kFiles{"MACHINE.MCI", "MACHINE.CFG", "MACHINESIM.CFG", "MACHINE.MCF",
                                                 "MACHINE.MCF.FACT"};
    return kFiles;
}

bool write_copy_serial(const std::string& folder, const std::string& name) {
    bool all = true;
    for (const std::string& file : serial_files()) {
        // "Machine.mcf" on disk takes the write: a case-sensitive disk must
        // not end up with both spellings.
        const std::string path = platform::resolve_path_nocase(folder + file).string();
        // The write stands left of &&, so the remaining files are still written after one has
        // failed.
        all = platform::ProfileFile(path).WriteString("Settings", "SN", name) && all;
    }
    return all;
}

}  // namespace setup
