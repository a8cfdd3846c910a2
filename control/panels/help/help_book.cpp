#include "control/panels/help/help_book.h"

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

}  // namespace

HelpBook::HelpBook(const std::string& helpFilePath) : folder_(book_folder(helpFilePath)) {}

bool HelpBook::Exists() const { return !folder_.empty() && platform::directory_exists(folder_); }

std::string HelpBook::Entry(const char* section, const std::string& key, const char* fallback) const {
    return platform::get_private_profile_string(section, key, fallback,
                                                platform::resolve_path_nocase(folder_ / kBookFile));
}

bool HelpBook::Contains(const fs::path& path) const {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(folder_, ec);
    const fs::path inner = fs::weakly_canonical(path, ec);
    if (ec || root.empty()) return false;
    const fs::path relative = inner.lexically_relative(root);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

std::optional<fs::path> HelpBook::Page(const std::string& name) const {
    if (!Exists() || name.empty()) return std::nullopt;
    const fs::path page = platform::resolve_path_nocase(folder_ / platform::from_windows_path(name));
    if (!Contains(page) || !platform::regular_file_exists(page)) return std::nullopt;
    return page;
}

std::optional<fs::path> HelpBook::TopicPage(int topicId) const {
    return Page(Entry("Topics", std::to_string(topicId), ""));
}

std::optional<fs::path> HelpBook::ContentsPage() const { return Page(Entry("Pages", "Contents", "contents.htm")); }

std::optional<fs::path> HelpBook::IndexPage() const { return Page(Entry("Pages", "Index", "keywords.htm")); }
