/*
 * Keeps a list of distinct paths, newest first, and stores it in a profile file. Load has to come
 * first if the list is to last, because Save does nothing until a profile path is set. Add and
 * Remove change the list in memory and save only when it has changed.
 */
#include "control/frame/recent_files.h"

#include <algorithm>

#include "platform/profile/profile_file.h"

namespace {

constexpr const char* kSection = "Recent File List";

std::string key_of(std::size_t index) { return "File" + std::to_string(index + 1); }

}  // namespace

void RecentFiles::Load(const std::string& profilePath) {
    profile_ = profilePath;
    entries_.clear();
    if (profile_.empty()) return;
    const platform::ProfileFile profile(profile_);
    for (std::size_t i = 0; i < kMaxEntries; ++i) {
        const std::string path = profile.GetString(kSection, key_of(i), "");
        // Missing numbers and repeats are skipped, so a, nothing, a, b loads as a, b. Paths are
        // compared exactly, including case.
        if (!path.empty() && std::find(entries_.begin(), entries_.end(), path) == entries_.end())
            entries_.push_back(path);
    }
}

void RecentFiles::Add(const std::string& path) {
    if (path.empty()) return;
    // Already at the front: the order would stay the same, so the profile is not written.
    if (!entries_.empty() && entries_.front() == path) return;
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
    entries_.insert(entries_.begin(), path);
    // An insert into a full list makes nine entries; the oldest, at the end, is dropped.
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
    Save();
}

void RecentFiles::Remove(const std::string& path) {
    const auto size = entries_.size();
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
    if (entries_.size() != size) Save();
}

// A menu takes "&" for the key of the next letter: an "&" of a folder name
// ("... CNC & Fanuc emulator") is doubled to show as itself.
std::string RecentFiles::MenuText(std::size_t index, const std::string& path) {
    std::string shown;
    // Index 0 with "/A & B/x.nc" gives "&1 /A && B/x.nc": the single "&" before the number makes
    // the digit the menu key.
    for (const char c : path) shown += c == '&' ? std::string("&&") : std::string(1, c);
    return "&" + std::to_string(index + 1) + " " + shown;
}

void RecentFiles::Save() const {
    if (profile_.empty()) return;
    const platform::ProfileFile profile(profile_);
    profile.WriteString(kSection, nullptr, nullptr);
    for (std::size_t i = 0; i < entries_.size(); ++i) profile.WriteString(kSection, key_of(i), entries_[i]);
}

RecentFiles& recent_program_files() {
    // Created on first use and shared by all callers; it starts empty and without a profile.
    static RecentFiles files;
    return files;
}
