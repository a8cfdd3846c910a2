#include "Kitwright/cdwriter/image_tree.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fnmatch.h>
#include <set>
#include <sys/stat.h>

#include "Kitwright/cdwriter/image_records.h"
#include "Kitwright/cdwriter/short_name.h"
#include "platform/files/files.h"

namespace cdw {
namespace {

std::string upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

std::vector<std::string> split_image_path(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char ch : path) {
        if (ch == '\\' || ch == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

ImageEntry* child_named(ImageDir& folder, const std::string& long_name) {
    for (ImageEntry* child : folder.children)
        if (platform::equals_nocase(child->long_name, long_name)) return child;
    return nullptr;
}

std::tm local_time(std::time_t when) {
    std::tm result{};
    localtime_r(&when, &result);
    return result;
}

int local_offset_quarters() {
    std::time_t now = std::time(nullptr);
    std::tm local = local_time(now);
    return static_cast<int>(local.tm_gmtoff / 900);
}

// The short names of a folder's children but `self`, as a volume compares
// them: without the version and without the dot of a name lacking an extension.
std::set<std::string> short_names_beside(const ImageDir& folder, const ImageEntry* self) {
    std::set<std::string> names;
    for (const ImageEntry* child : folder.children) {
        if (child == self) continue;
        std::string name = child->iso_name.substr(0, child->iso_name.rfind(';'));
        if (!name.empty() && name.back() == '.') name.pop_back();
        names.insert(std::move(name));
    }
    return names;
}

// The ISO name of a folder or (before its suffix) a file: the short name,
// else the first 13 characters of the long name, in upper case. Without a
// short name from the file system, the one a Windows volume would give
// stands in for it, so siblings whose long names begin alike stay apart.
std::string iso_name_of(const FindData& find, const ImageDir& folder, const ImageEntry* self) {
    std::string short_name = find.short_name;
    if (short_name.empty())
        short_name =
            is_short_name(find.name) ? find.name : tailed_short_name(find.name, short_names_beside(folder, self));
    return upper(!short_name.empty() ? short_name : find.name.substr(0, 13));
}

}  // namespace

std::optional<FindData> find_data_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    FindData find;
    find.name = std::filesystem::path(path).filename().string();
    find.size = static_cast<uint64_t>(info.st_size);
    find.write_time = info.st_mtime;
    find.is_folder = S_ISDIR(info.st_mode);
    find.hidden = !find.name.empty() && find.name[0] == '.';
    if (find.is_folder) find.size = 0;
    return find;
}

void cdw_reset_tree(ImageTree& tree) {
    tree.entries.clear();
    tree.folders.clear();
    tree.path_order.clear();
    auto root = std::make_unique<ImageDir>();
    root->parent = root.get();
    root->long_name = root->iso_name = "ROOT_DIR";
    tree.folders.push_back(std::move(root));
    tree.boot_image_path.clear();
    tree.boot_image_size = 0;
    tree.layout_current = false;
    tree.timezone_quarters = local_offset_quarters();
}

ImageDir* cdw_find_dir(ImageTree& tree, const std::string& image_path) {
    if (tree.folders.empty()) return nullptr;
    ImageDir* folder = tree.folders.front().get();
    for (const std::string& part : split_image_path(image_path)) {
        ImageEntry* child = child_named(*folder, part);
        if (!child || !child->folder) return nullptr;
        folder = child->folder;
    }
    return folder;
}

ImageEntry* cdw_add_entry(ImageTree& tree, ImageDir& folder, const FindData& find, const std::string& source_path,
                          std::optional<uint32_t> carried_over_address) {
    std::string long_name = find.name;
    if (!find.is_folder) {
        if (long_name.find('.') == std::string::npos) long_name += '.';
        long_name += ";1";
    }
    // Refused, not written as broken records: the record formats and the
    // tables set these limits.
    if (long_name.empty() || ucs2_length(long_name) > kMaxJolietName || find.size >= (uint64_t{1} << 32))
        return nullptr;
    ImageEntry* entry = child_named(folder, long_name);
    std::string iso_name = iso_name_of(find, folder, entry);
    if (!find.is_folder) {
        if (iso_name.find('.') == std::string::npos) iso_name += '.';
        iso_name += ";1";
    }
    if (!entry) {
        if (tree.entries.size() >= kMaxEntries) return nullptr;
        tree.entries.push_back(std::make_unique<ImageEntry>());
        entry = tree.entries.back().get();
        folder.children.push_back(entry);
    }
    entry->long_name = long_name;
    entry->iso_name = iso_name;
    entry->size = static_cast<uint32_t>(find.size);
    entry->time = local_time(find.write_time);
    entry->is_folder = find.is_folder;
    entry->hidden = find.hidden;
    if (!source_path.empty()) entry->source_path = source_path;
    if (carried_over_address) {
        entry->sector = *carried_over_address;
        entry->carried_over = true;
    } else if (!source_path.empty()) {
        // A file of an earlier session replaced by one on this computer: its
        // contents are written anew, at the sector the layout gives it.
        entry->sector = 0;
        entry->carried_over = false;
    }
    tree.layout_current = false;
    return entry;
}

ImageDir* cdw_add_dir(ImageTree& tree, ImageDir& parent, const FindData& find) {
    FindData folder_find = find;
    folder_find.is_folder = true;
    folder_find.size = 0;
    if (ImageEntry* existing = child_named(parent, find.name); existing && existing->folder) return existing->folder;
    if (tree.folders.size() >= kMaxFolders) return nullptr;
    ImageEntry* entry = cdw_add_entry(tree, parent, folder_find, "");
    if (!entry) return nullptr;
    auto folder = std::make_unique<ImageDir>();
    folder->parent = &parent;
    folder->long_name = entry->long_name;
    // The path table names a folder as its own record does (its short
    // name), so readers that walk either find the same names.
    folder->iso_name = entry->iso_name;
    entry->folder = folder.get();
    tree.folders.push_back(std::move(folder));
    return entry->folder;
}

namespace {

// A folder's contents in the file system's own order.
std::vector<std::filesystem::directory_entry> listing(const std::string& folder) {
    std::vector<std::filesystem::directory_entry> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        found.push_back(*it);
    return found;
}

void add_contents(ImageTree& tree, ImageDir& into, const std::string& source, const std::string& pattern,
                  bool recurse) {
    const std::vector<std::filesystem::directory_entry> found = listing(source);
    if (recurse) {
        for (const auto& item : found) {
            std::error_code error;
            if (!item.is_directory(error) || item.is_symlink(error)) continue;
            const std::string path = item.path().string();
            std::optional<FindData> find = find_data_of(path);
            if (!find) continue;
            if (ImageDir* child = cdw_add_dir(tree, into, *find)) add_contents(tree, *child, path, pattern, recurse);
        }
    }
    for (const auto& item : found) {
        std::error_code error;
        if (item.is_directory(error)) continue;
        const std::string name = item.path().filename().string();
        // Patterns match as they do on Windows: without regard to case, and
        // "*.*" takes names without a dot too.
        if (::fnmatch(pattern == "*.*" ? "*" : pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        const std::string path = source + "/" + name;
        if (std::optional<FindData> find = find_data_of(path)) cdw_add_entry(tree, into, *find, path);
    }
}

}  // namespace

int cdw_add_folder(ImageTree& tree, const std::string& image_path, const std::string& source_folder,
                   const std::string& pattern, bool recurse, bool mirror_path) {
    ImageDir* folder = cdw_find_dir(tree, image_path);
    if (!folder) return 0;
    std::string source = source_folder;
    if (source.size() > 1 && (source.back() == '/' || source.back() == '\\')) source.pop_back();
    if (mirror_path) {
        FindData now;
        now.write_time = std::time(nullptr);
        for (const std::string& part : split_image_path(source)) {
            now.name = part;
            folder = cdw_add_dir(tree, *folder, now);
            if (!folder) return 0;
        }
    }
    add_contents(tree, *folder, source, pattern, recurse);
    return 0;
}

ImageEntry* cdw_add_file(ImageTree& tree, const std::string& image_path, const std::string& file) {
    ImageDir* folder = cdw_find_dir(tree, image_path);
    std::optional<FindData> find = find_data_of(file);
    if (!folder || !find || find->is_folder) return nullptr;
    return cdw_add_entry(tree, *folder, *find, file);
}

bool cdw_set_boot_image(ImageTree& tree, const char* path) {
    tree.boot_image_path.clear();
    tree.boot_image_size = 0;
    tree.layout_current = false;
    if (!path) return false;
    std::optional<FindData> find = find_data_of(path);
    if (!find || find->is_folder || find->size != kBootImageSize) return false;
    tree.boot_image_path = path;
    tree.boot_image_size = kBootImageSize;
    return true;
}

}  // namespace cdw
