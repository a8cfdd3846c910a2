#include "control/panels/help/help_book.h"

#include <algorithm>

#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBookFile = "help.ini";

fs::path book_folder(const std::string& helpFilePath) {
    const fs::path path = platform::resolve_path_nocase(helpFilePath);
    if (platform::directory_exists(path)) return path;
    fs::path folder = path;
    folder.replace_extension();
    return platform::resolve_path_nocase(folder);
}

std::string book_entry(const fs::path& folder, const char* section, const std::string& key) {
    if (folder.empty()) return {};
    return platform::get_private_profile_string(section, key, "", platform::resolve_path_nocase(folder / kBookFile));
}

// Whether `path` lies inside `root`, below it (after resolving "..", links
// included).
bool inside(const fs::path& root, const fs::path& path) {
    return platform::path_within_folder(path, root) && !platform::same_file_path(path, root);
}

// A chain of bases longer than this is taken to be a mistake.
constexpr std::size_t kMostBases = 4;

// The base a book names, when it is a folder of the program folder other
// than the book itself.
fs::path base_of(const fs::path& folder, const fs::path& programFolder) {
    const std::string name = book_entry(folder, "Book", "Base");
    if (name.empty()) return {};
    const fs::path base =
        platform::resolve_path_nocase((folder / platform::from_windows_path(name)).lexically_normal());
    if (!platform::directory_exists(base) || !inside(programFolder, base) || platform::same_file_path(base, folder))
        return {};
    return base;
}

// The bases below a model's book, nearest first; a base named twice ends the
// chain there, so that two books naming each other are read once each.
std::vector<fs::path> bases_of(const fs::path& book) {
    const fs::path programFolder = book.parent_path().parent_path();  // the folder above "+<model>/"
    std::vector<fs::path> bases;
    for (fs::path below = base_of(book, programFolder); !below.empty() && bases.size() < kMostBases;
         below = base_of(below, programFolder)) {
        const auto seen = [&](const fs::path& folder) { return platform::same_file_path(folder, below); };
        if (seen(book) || std::any_of(bases.begin(), bases.end(), seen)) break;
        bases.push_back(below);
    }
    return bases;
}

std::optional<fs::path> file_in(const fs::path& folder, const fs::path& relative) {
    const auto found = platform::find_path_nocase(folder / relative);
    if (!found || !platform::regular_file_exists(*found) || !inside(folder, *found)) return std::nullopt;
    return *found;
}

}  // namespace

HelpBook::HelpBook(const std::string& helpFilePath) : folder_(book_folder(helpFilePath)) {
    if (Exists()) bases_ = bases_of(folder_);
}

const fs::path& HelpBook::Base() const {
    static const fs::path kNone;
    return bases_.empty() ? kNone : bases_.front();
}

bool HelpBook::Exists() const { return !folder_.empty() && platform::directory_exists(folder_); }

std::string HelpBook::Entry(const char* section, const std::string& key, const char* fallback) const {
    std::string value = book_entry(folder_, section, key);
    for (auto base = bases_.begin(); value.empty() && base != bases_.end(); ++base)
        value = book_entry(*base, section, key);
    return value.empty() ? fallback : value;
}

bool HelpBook::Contains(const fs::path& path) const { return inside(folder_, path); }

std::optional<fs::path> HelpBook::Locate(const fs::path& address) const {
    if (!Exists() || !Contains(address)) return std::nullopt;
    std::error_code ec;
    const fs::path relative = fs::weakly_canonical(address, ec).lexically_relative(fs::weakly_canonical(folder_, ec));
    if (ec) return std::nullopt;
    if (auto own = file_in(folder_, relative)) return own;
    for (const fs::path& base : bases_)
        if (auto shared = file_in(base, relative)) return shared;
    return std::nullopt;
}

std::optional<fs::path> HelpBook::Page(const std::string& name) const {
    if (!Exists() || name.empty()) return std::nullopt;
    const fs::path address = (folder_ / platform::from_windows_path(name)).lexically_normal();
    const auto file = Locate(address);
    if (!file) return std::nullopt;
    // The book's own spelling of the name when it has the page itself.
    return Contains(*file) ? *file : address;
}

std::optional<fs::path> HelpBook::TopicPage(int topicId) const {
    return Page(Entry("Topics", std::to_string(topicId), ""));
}

std::optional<fs::path> HelpBook::ContentsPage() const { return Page(Entry("Pages", "Contents", "contents.htm")); }

std::optional<fs::path> HelpBook::IndexPage() const { return Page(Entry("Pages", "Index", "keywords.htm")); }
