#pragma once
// The list of recently used program files: at most eight, the most recent
// first, kept in the application profile ([Recent File List] "File1" ..
// "File8") so that it is there at the next start.

#include <string>
#include <vector>

class RecentFiles {
public:
    static constexpr std::size_t kMaxEntries = 8;
    static constexpr unsigned kFirstCommand = 57616;  // the entries' commands, in order

    // Reads the list of `profilePath` (empty: a list kept in memory only).
    void Load(const std::string& profilePath);
    // Puts `path` first (an entry already listed moves up) and stores the list.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& Entries() const { return entries_; }
    // The menu text of entry `index`: "&1 path".
    static std::string MenuText(std::size_t index, const std::string& path);

private:
    void Save() const;

    std::string profile_;
    std::vector<std::string> entries_;
};

// The program's list (the main frame's File menu shows it).
RecentFiles& recent_program_files();
